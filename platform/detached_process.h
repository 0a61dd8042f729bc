// detached_process.h - starting a program with no ties to the caller's terminal or session.
#pragma once

#include <sys/types.h>

#include <span>
#include <string>

namespace bravik::platform {

enum class ErrorOutput {
    Null,     // standard error on /dev/null, like the other two streams
    Inherit,  // the caller's standard error, for a program that reports why it failed
};

// Starts program (a path; no PATH search, no shell) with the arguments args (args[0] is the name
// the program sees) and the caller's environment, in a new session, with standard input and
// output on /dev/null and standard error as chosen. Returns the process id; the caller reaps
// it. Throws W32Fault with the error of the start (ENOENT when the program does not exist,
// EACCES when it is not executable).
pid_t startDetached(const std::string& program, std::span<const std::string> args,
                    ErrorOutput errorOutput = ErrorOutput::Null);

// Collects every child process of the caller that has ended, so that none is left behind as a
// zombie, without waiting for the ones still running.
void reapEndedChildren();

}  // namespace bravik::platform
