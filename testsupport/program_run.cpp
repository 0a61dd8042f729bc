// program_run.cpp - a program run as a child process for tests.
#include "testsupport/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace bravik::testsupport {
namespace {

// A file that cannot be opened reads as an empty string, not as an error.
std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Names are compared whole, up to the '=': an extra "TZ=UTC0" drops an inherited "TZ=EST5" but
// leaves "TZDIR=/x" in place. Inherited entries that are overridden must go, since a lookup in the
// child could otherwise find the old value first.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        bool replaced = false;
        for (const std::string& added : extra) {
            replaced = replaced || added.substr(0, added.find('=')) == name;
        }
        if (!replaced) {
            variables.push_back(variable);
        }
    }
    variables.insert(variables.end(), extra.begin(), extra.end());
    return variables;
}

// The result points into strings, which must outlive it and stay unchanged until posix_spawn has
// returned. The closing null pointer is how argv and envp mark their end.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& text : strings) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

}  // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& outputFolder,
                      const std::vector<std::string>& extraEnvironment) {
    // The names are fixed, so runs that overlap need different folders; a later run in the same
    // folder truncates the earlier output.
    const std::string outPath = outputFolder + "/stdout";
    const std::string errPath = outputFolder + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // By convention argv[0] is the program itself, so args begin at argv[1].
    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings = environmentWith(extraEnvironment);
    const std::vector<char*> argv = pointers(argvStrings);
    const std::vector<char*> envp = pointers(envStrings);

    ProgramRun run;
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno, and takes program as a path
    // without searching PATH.
    const int error =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The wait depends on a successful start: with pid still 0, waitpid would wait for any child
    // in the test's process group. After a death by signal WIFEXITED is false and exitCode keeps
    // its -1.
    if (error == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    run.out = contents(outPath);
    run.err = contents(errPath);
    return run;
}

}  // namespace bravik::testsupport
