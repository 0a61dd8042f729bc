// process_start.cpp - the default action on a program or document, through posix_spawn.
#include "platform/process_start.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "common/faults.h"
#include "platform/command_line.h"

extern char** environ;

namespace bravik::platform {
namespace {

[[noreturn]] void throwSystemError(int error) {
    throw faults::W32Fault::fromSystemError(error);
}

bool isExecutableFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// posix_spawn's attributes and file actions, destroyed with the scope.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawnattr_init(&m_attributes);
        posix_spawn_file_actions_init(&m_actions);
        // posix_spawn(3): POSIX_SPAWN_SETSID makes the child a session leader, so a task outlives
        // the terminal or service that started the scheduler.
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSID);
        for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            posix_spawn_file_actions_addopen(&m_actions, fd, "/dev/null",
                                             fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
        }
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

void spawn(const std::string& executable, std::vector<std::string> arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const SpawnSetup setup;
    pid_t pid = 0;
    // glibc's posix_spawn reports a failed exec (ENOEXEC, EACCES, ...) as its own result.
    if (const int error = posix_spawn(&pid, executable.c_str(), setup.actions(),
                                      setup.attributes(), argv.data(), environ)) {
        throwSystemError(error);
    }
}

}  // namespace

std::string findInPath(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) {
        return {};
    }
    const char* variable = std::getenv("PATH");
    const std::string_view path = variable ? variable : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = path.find(':', start);
        std::string folder(path.substr(start, colon - start));
        // An empty entry of PATH means the current folder.
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + std::string(name);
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
            throwSystemError(ENOENT);
        }
    } else if (struct stat status {}; stat(program.c_str(), &status) != 0) {
        throwSystemError(errno);
    } else if (!S_ISREG(status.st_mode) || access(program.c_str(), X_OK) != 0) {
        // A document, a sound or a folder: the desktop's opener knows what to start for it.
        const std::string opener = findInPath("xdg-open");
        if (opener.empty()) {
            throwSystemError(ENOENT);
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
