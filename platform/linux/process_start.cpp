// process_start.cpp - the default action on a program or document, through posix_spawn, and
// starting an executable with or without waiting for it.
#include "platform/process_start.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "common/faults.h"
#include "platform/child_process.h"
#include "platform/command_line.h"
#include "platform/linux/spawn_setup.h"

extern char** environ;

namespace bravik::platform {
namespace {

bool isExecutableFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

void spawn(const std::string& executable, std::vector<std::string> arguments) {
    const ArgumentVector argv(std::move(arguments));
    const SpawnSetup setup(SpawnIsolation::Session);
    pid_t pid = 0;
    // glibc's posix_spawn reports a failed exec (ENOEXEC, EACCES, ...) as its own result.
    if (const int error = posix_spawn(&pid, executable.c_str(), setup.actions(), setup.attributes(),
                                      argv.get(), environ)) {
        throw faults::W32Fault::fromSystemError(error);
    }
}

// The status of a child, waiting for it to end; -1 when it cannot be waited for.
int waitForChild(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return status;
}

// Reads the whole of a small report, retrying after signals; the count of bytes read.
std::size_t readReport(int fd, void* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = read(fd, static_cast<char*>(buffer) + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// Between fork() and exec only async-signal-safe calls are made (signal-safety(7)): the caller
// may have threads (Qt's), whose locks the child inherits in whatever state they were.
[[noreturn]] void execInNewSession(const std::string& path, char* const* argv, int reportFd) {
    setsid();
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // execve(2) resets caught signals to their defaults but keeps ignored ones ignored.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        sigaction(signal, &defaultAction, nullptr);
    }
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (null > STDERR_FILENO) {
            close(null);
        }
    }
    // close_range(2): CLOSE_RANGE_CLOEXEC marks the descriptors close-on-exec instead of closing
    // them, so the report pipe stays open until the exec succeeds.
    close_range(STDERR_FILENO + 1, ~0u, CLOSE_RANGE_CLOEXEC);
    execve(path.c_str(), argv, environ);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = write(reportFd, &error, sizeof error);
    _exit(127);
}

}  // namespace

void startExecutable(const std::string& path, std::span<const std::string> arguments) {
    checkExecutable(path);
    const ArgumentVector argv(path, arguments);
    int report[2];
    // The pipe reports a failed exec; a successful one closes it (O_CLOEXEC), and so does the
    // end of the intermediate process.
    if (pipe2(report, O_CLOEXEC) != 0) {
        throw faults::W32Fault::lastError();
    }
    const pid_t intermediate = fork();
    if (intermediate < 0) {
        const int error = errno;
        close(report[0]);
        close(report[1]);
        throw faults::W32Fault::fromSystemError(error);
    }
    if (intermediate == 0) {
        close(report[0]);
        const pid_t program = fork();
        if (program < 0) {
            const int error = errno;
            [[maybe_unused]] const ssize_t written = write(report[1], &error, sizeof error);
            _exit(1);
        }
        if (program == 0) {
            execInNewSession(path, argv.get(), report[1]);
        }
        // The program's parent ends here, so the system adopts it.
        _exit(0);
    }
    close(report[1]);
    waitForChild(intermediate);
    int error = 0;
    const std::size_t reported = readReport(report[0], &error, sizeof error);
    close(report[0]);
    if (reported == sizeof error) {
        throw faults::W32Fault::fromSystemError(error);
    }
}

int runExecutable(const std::string& path, std::span<const std::string> arguments) {
    return ChildProcess(path, arguments).wait();
}

std::string findInPath(std::string_view name) {
    const char* variable = std::getenv("PATH");
    return findInFolders(name, variable ? variable : "/usr/local/bin:/usr/bin:/bin");
}

std::string findInFolders(std::string_view name, std::string_view path) {
    if (name.empty() || name.find('/') != std::string_view::npos) {
        return {};
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = path.find(':', start);
        std::string folder(path.substr(start, colon - start));
        // An empty entry of PATH means the current folder.
        std::string candidate =
            (folder.empty() ? std::string(".") : folder) + "/" + std::string(name);
        if (isExecutableFile(candidate)) {
            return candidate;
        }
        if (colon == std::string_view::npos) {
            return {};
        }
        start = colon + 1;
    }
}

void startProgram(const std::string& program, std::string_view commandLine) {
    std::string executable = program;
    if (program.find('/') == std::string::npos) {
        executable = findInPath(program);
        if (executable.empty()) {
            throw faults::W32Fault::fromSystemError(ENOENT);
        }
    } else if (struct stat status{}; stat(program.c_str(), &status) != 0) {
        throw faults::W32Fault::lastError();
    } else if (!S_ISREG(status.st_mode) || access(program.c_str(), X_OK) != 0) {
        // A document, a sound or a folder: the desktop's opener knows what to start for it.
        const std::string opener = findInPath("xdg-open");
        if (opener.empty()) {
            throw faults::W32Fault::fromSystemError(ENOENT);
        }
        spawn(opener, {"xdg-open", program});
        return;
    }
    std::vector<std::string> arguments{program};
    for (std::string& word : splitCommandLine(commandLine)) {
        arguments.push_back(std::move(word));
    }
    spawn(executable, std::move(arguments));
}

}  // namespace bravik::platform
