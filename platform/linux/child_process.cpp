// child_process.cpp - a child started with posix_spawn and watched through a pidfd.
#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "common/faults.h"
#include "platform/linux/spawn_setup.h"

extern char** environ;

namespace bravik::platform {
namespace {

// How long an owner that goes waits for a child it asked to end before it kills it.
constexpr std::chrono::milliseconds kEndingGrace{2000};

int exitStatusOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& path, std::span<const std::string> arguments) {
    checkExecutable(path);
    const ArgumentVector argv(path, arguments);
    const SpawnSetup setup(SpawnIsolation::Complete);
    // glibc's posix_spawn reports a failed exec (ENOEXEC, EACCES, ...) as its own result.
    if (const int error = posix_spawn(&m_pid, path.c_str(), setup.actions(), setup.attributes(),
                                      argv.get(), environ)) {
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
