// bravikctl_run.h - runs bravikctl as a program for the command tests and collects its exit code
// and output.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace bravik::testsupport {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string fileContents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs bravikctl with args and the current environment; its output goes through files in
// scratchFolder, so a large output cannot block it.
inline Outcome runBravikctl(const std::vector<std::string>& args,
                            const std::string& scratchFolder) {
    const std::string outPath = scratchFolder + "/stdout";
    const std::string errPath = scratchFolder + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv{const_cast<char*>(BRAVIKCTL_PATH)};
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    Outcome run;
    pid_t pid = 0;
    const int error = posix_spawn(&pid, BRAVIKCTL_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (error == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    run.out = fileContents(outPath);
    run.err = fileContents(errPath);
    return run;
}

}  // namespace bravik::testsupport
