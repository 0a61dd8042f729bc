// detached_process.h - starting a program with no ties to the caller's terminal or session.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bravik::platform {

enum class ErrorOutput {
    Null,     // standard error on /dev/null, like the other two streams
    Inherit,  // the caller's standard error, for a program that reports why it failed
};

// Starts program (a path; no PATH search, no shell) with the arguments args (args[0] is the name
// the program sees) and the caller's environment with environmentChanges made ("NAME=value" sets
// a variable, "NAME" removes it), in a new session, with standard input and output on /dev/null
// and standard error as chosen. Returns the process id; the caller reaps it. Throws W32Fault
// with the error of the start (ENOENT when the program does not exist, EACCES when it is not
// executable).
pid_t startDetached(const std::string& program, std::span<const std::string> args,
                    ErrorOutput errorOutput = ErrorOutput::Null,
                    std::span<const std::string> environmentChanges = {});

// Runs program (a path, as above) with args and the caller's environment, waits for it and
// returns what it wrote to standard output; nothing when it could not start or did not exit
// with status 0.
std::optional<std::string> outputOf(const std::string& program, std::span<const std::string> args);

// A child process that has ended, and how: "exited with status 1", "was killed by signal 9
// (Killed)".
struct EndedChild {
    pid_t pid = 0;
    std::string howEnded;
};

// Collects every child process of the caller that has ended, so that none is left behind as a
// zombie, without waiting for the ones still running.
std::vector<EndedChild> reapEndedChildren();

// What a service started by runAsDaemon tells the process that started it.
enum class DaemonStart : char {
    Listening = 'r',       // it serves
    AlreadyRunning = 'a',  // another one serves; this one ends
};

// The service's end of its start: told once. Telling also moves standard input, output and error
// to /dev/null, because the process that shows them is about to end. A service kept in the
// foreground has nobody to tell, and telling changes nothing.
class DaemonReport {
public:
    static DaemonReport foreground() { return DaemonReport(-1); }
    explicit DaemonReport(int pipeFd) : m_fd(pipeFd) {}

    void tell(DaemonStart start);

private:
    int m_fd;
};

// Forks the service's process. The child leaves the caller's session, takes "/" as its folder
// (so that it keeps no file system from being unmounted) and returns what serve returns. The
// caller waits for the child's report and returns 0 once it said Listening or AlreadyRunning,
// 1 when it ended before that (it said why on standard error). Throws W32Fault when the child
// cannot be made.
int runAsDaemon(const std::function<int(DaemonReport&)>& serve);

}  // namespace bravik::platform
