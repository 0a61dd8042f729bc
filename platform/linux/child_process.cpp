// child_process.cpp - a child started with posix_spawn and watched through a pidfd.
#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "common/faults.h"

extern char** environ;

namespace bravik::platform {
namespace {

// How long an owner that goes waits for a child it asked to end before it kills it.
constexpr std::chrono::milliseconds kEndingGrace{2000};

// Fails early with the error the start would give, so that the common faults (a missing or
// non-executable program) are reported without starting anything.
void checkExecutable(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        throw faults::W32Fault::lastError();
    }
    if (!S_ISREG(status.st_mode)) {
        throw faults::W32Fault::fromSystemError(EACCES);
    }
    if (access(path.c_str(), X_OK) != 0) {
        throw faults::W32Fault::lastError();
    }
}

// posix_spawn's attributes and file actions for a child that keeps nothing of a long-running
// caller with threads and descriptors of its own (the console): a new session, the standard
// streams on /dev/null, no other descriptor, no blocked or ignored signal.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawnattr_init(&m_attributes);
        posix_spawn_file_actions_init(&m_actions);
        for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            posix_spawn_file_actions_addopen(&m_actions, fd, "/dev/null",
                                             fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
        }
        posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1);
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        posix_spawnattr_setsigdefault(&m_attributes, &all);
        posix_spawnattr_setflags(&m_attributes,
                                 static_cast<short>(POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                    POSIX_SPAWN_SETSIGDEF));
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    const posix_spawnattr_t* attributes() const { return &m_attributes; }
    const posix_spawn_file_actions_t* actions() const { return &m_actions; }

private:
    posix_spawnattr_t m_attributes;
    posix_spawn_file_actions_t m_actions;
};

int exitStatusOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& path, std::span<const std::string> arguments) {
    checkExecutable(path);
    std::vector<std::string> words(arguments.begin(), arguments.end());
    words.insert(words.begin(), path);
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const SpawnSetup setup;
    // glibc's posix_spawn reports a failed exec (ENOEXEC, EACCES, ...) as its own result.
    if (const int error = posix_spawn(&m_pid, path.c_str(), setup.actions(), setup.attributes(),
                                      argv.data(), environ)) {
        throw faults::W32Fault::fromSystemError(error);
    }
    // The pid cannot name another process before this object reaps it, so the pidfd opened now
    // is the child's.
    // Through syscall(2): glibc 2.36's <sys/pidfd.h> declares pidfd_open without C linkage.
    m_end = files::FileDescriptor(static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0)));
    if (m_end.get() < 0) {
        const int error = errno;
        terminate(std::chrono::milliseconds(0));
        throw faults::W32Fault::fromSystemError(error);
    }
    fcntl(m_end.get(), F_SETFD, FD_CLOEXEC);
}

ChildProcess::~ChildProcess() {
    if (!m_status) {
        terminate(kEndingGrace);
    }
}

std::optional<int> ChildProcess::reap() {
    if (m_status) {
        return m_status;
    }
    int status = 0;
    pid_t reaped = 0;
    do {
        reaped = waitpid(m_pid, &status, WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == m_pid) {
        m_status = exitStatusOf(status);
    } else if (reaped < 0) {
        // Someone else reaped it (a SIGCHLD handler of the caller's): it has ended all the same.
        m_status = -1;
    }
    return m_status;
}

int ChildProcess::wait() {
    if (m_status) {
        return *m_status;
    }
    int status = 0;
    pid_t reaped = 0;
    do {
        reaped = waitpid(m_pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    m_status = reaped == m_pid ? exitStatusOf(status) : -1;
    return *m_status;
}

void ChildProcess::terminate(std::chrono::milliseconds grace) {
    if (reap()) {
        return;
    }
    kill(m_pid, SIGTERM);
    if (m_end.get() >= 0) {
        pollfd end{m_end.get(), POLLIN, 0};
        while (poll(&end, 1, static_cast<int>(grace.count())) < 0 && errno == EINTR) {
        }
    }
    if (!reap()) {
        kill(m_pid, SIGKILL);
        wait();
    }
}

}  // namespace bravik::platform
