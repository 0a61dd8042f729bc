// child_process.h - a program started as the caller's child, watched without blocking and
// reaped by its owner.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <span>
#include <string>

#include "common/file_descriptor.h"

namespace bravik::platform {

// Starts the executable regular file at path (no PATH search, no shell) with arguments after its
// own name, which is path, and the caller's environment, in a session of its own with its
// standard streams on /dev/null, no other descriptor of the caller, every signal unblocked and at
// its default action. The child stays the caller's: endDescriptor() becomes readable when it has
// ended, so an event loop can watch it, and reap() collects it then. An owner that goes while the
// child still runs ends it (SIGTERM, then SIGKILL after a grace period) and reaps it, so no
// finished process is ever left behind.
class ChildProcess {
public:
    // Throws faults::W32Fault with the system error when the program cannot be started: ENOENT
    // for a missing file, EACCES for one that is not executable or not a regular file.
    ChildProcess(const std::string& path, std::span<const std::string> arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // Readable once the child has ended (a pidfd); stays readable until the object goes.
    int endDescriptor() const { return m_end.get(); }

    // Without waiting: the child's exit status when it has ended (-1 when a signal ended it),
    // having reaped it; nothing while it runs. Once reaped, the same status again.
    std::optional<int> reap();
    // Waits, without a time limit, until the child has ended; its exit status as reap() gives.
    int wait();
    // Sends SIGTERM, waits up to grace for the end, then sends SIGKILL; reaps it either way.
    void terminate(std::chrono::milliseconds grace);

private:
    pid_t m_pid = 0;
    files::FileDescriptor m_end;
    std::optional<int> m_status;
};

}  // namespace bravik::platform
