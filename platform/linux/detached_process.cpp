// detached_process.cpp - posix_spawn in a new session with the standard streams on /dev/null,
// waitpid for the ended children, and the fork of a daemon that reports its start through a pipe.
#include "platform/detached_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "common/faults.h"
#include "common/file_descriptor.h"

extern char** environ;

namespace bravik::platform {

namespace {

// The caller's environment with the changes made: "NAME=value" sets NAME, "NAME" removes it.
std::vector<std::string> changedEnvironment(std::span<const std::string> changes) {
    const auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view name = nameOf(*entry);
        const bool changed = std::any_of(changes.begin(), changes.end(), [&](const auto& change) {
            return nameOf(change) == name;
        });
        if (!changed) {
            result.emplace_back(*entry);
        }
    }
    for (const std::string& change : changes) {
        if (change.find('=') != std::string::npos) {
            result.push_back(change);
        }
    }
    return result;
}

// The arguments as exec takes them: pointers into args, then a null pointer.
std::vector<char*> argumentVector(std::span<const std::string> args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

pid_t startDetached(const std::string& program, std::span<const std::string> args,
                    ErrorOutput errorOutput, std::span<const std::string> environmentChanges) {
    std::vector<std::string> environment = changedEnvironment(environmentChanges);
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::vector<char*> argv = argumentVector(args);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (errorOutput == ErrorOutput::Null) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // The caller may block signals to read them from a descriptor, or ignore some: the program
    // starts with none blocked and every signal at its default action, as from a shell.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    // glibc's posix_spawn reports a failed exec (a missing or non-executable file) as its result.
    const int error =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        throw faults::W32Fault::fromSystemError(error);
    }
    return pid;
}

std::optional<std::string> outputOf(const std::string& program, std::span<const std::string> args) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    files::FileDescriptor reading(fds[0]);
    std::optional<files::FileDescriptor> writing(std::in_place, fds[1]);
    std::vector<char*> argv = argumentVector(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writing->get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    writing.reset();  // the child's copy is the only writer left: reading ends when it ends
    if (error != 0) {
        return std::nullopt;
    }
    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(reading.get(), buffer, sizeof buffer);
        if (got > 0) {
            output.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return output;
}

std::vector<EndedChild> reapEndedChildren() {
    std::vector<EndedChild> ended;
    int status = 0;
    for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;) {
        if (WIFSIGNALED(status)) {
            const int signal = WTERMSIG(status);
            ended.push_back({pid, "was killed by signal " + std::to_string(signal) + " (" +
                                      strsignal(signal) + ")"});
        } else {
            ended.push_back({pid, "exited with status " + std::to_string(WEXITSTATUS(status))});
        }
    }
    return ended;
}

void DaemonReport::tell(DaemonStart start) {
    if (m_fd < 0) {
        return;
    }
    // FIXME: a detached service's messages are dropped; the user's journal could keep them.
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close(null);
    }
    const char state = static_cast<char>(start);
    while (write(m_fd, &state, 1) < 0 && errno == EINTR) {
    }
    close(m_fd);
    m_fd = -1;
}

int runAsDaemon(const std::function<int(DaemonReport&)>& serve) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        throw faults::W32Fault::lastError();
    }
    const pid_t pid = fork();
    if (pid < 0) {
        throw faults::W32Fault::lastError();
    }
    if (pid == 0) {
        close(ready[0]);
        setsid();
        if (chdir("/") != 0) {
            return 1;
        }
        DaemonReport report(ready[1]);
        return serve(report);
    }
    close(ready[1]);
    char state = 0;
    ssize_t size;
    while ((size = read(ready[0], &state, 1)) < 0 && errno == EINTR) {
    }
    close(ready[0]);
    if (size == 1 && (state == static_cast<char>(DaemonStart::Listening) ||
                      state == static_cast<char>(DaemonStart::AlreadyRunning))) {
        return 0;
    }
    waitpid(pid, nullptr, 0);
    return 1;
}

}  // namespace bravik::platform
