// child_processes.h - runs a test body in several processes at once, for tests of what several
// Bravik programs do to one store at the same moment.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <vector>

#include "common/faults.h"

namespace bravik::testsupport {

// Runs body in each of count child processes, all released at once, and returns how many of them
// failed. A child reports a fault on standard error.
inline int inChildren(int count, const std::function<void(int child)>& body) {
    int gate[2];
    if (pipe(gate) != 0) {
        return count;
    }
    std::vector<pid_t> children;
    for (int child = 0; child < count; ++child) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(gate[1]);
            char byte;
            // Blocks until the parent closes its end: every child starts at the same moment.
            while (read(gate[0], &byte, 1) < 0 && errno == EINTR) {
            }
            int code = 0;
            try {
                body(child);
            } catch (const faults::Fault& fault) {
                std::fprintf(stderr, "child %d: %s\n", child, faults::faultText(fault).c_str());
                code = 1;
            }
            _exit(code);
        }
        children.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);
    int failed = 0;
    for (const pid_t pid : children) {
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            ++failed;
        }
    }
    return failed;
}

}  // namespace bravik::testsupport
