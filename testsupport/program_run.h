// program_run.h - runs one of our programs as a process, the way a user or a service starts it,
// and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace bravik::testsupport {

struct ProgramRun {
    // The exit code; -1 when the program could not start or was killed by a signal.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs program with args, standard input on /dev/null and the environment of the test plus
// extraEnvironment ("NAME=value" entries, which win over the test's own), and waits for it.
// Its output goes through files in outputFolder, so a large output cannot block it.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& outputFolder,
                      const std::vector<std::string>& extraEnvironment = {});

}  // namespace bravik::testsupport
