// instance_lock.h - one running instance of a program, and the signal a program gives when it
// is done, both through files in the runtime folder.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/file_descriptor.h"

namespace bravik::platform {

// An exclusive lock on a file in the runtime folder, held while the object lives. The kernel
// releases it when the process ends, however it ends, so a crashed holder never blocks the
// next one.
class InstanceLock {
public:
    // The lock on runtimeFolder() + "/" + name, or nothing when another process holds it.
    // Throws faults::W32Fault when the file cannot be opened or locked for another reason.
    static std::optional<InstanceLock> tryAcquire(const std::string& name);
    // The lock on the same file, waiting as long as another process holds it. Throws
    // faults::W32Fault when the file cannot be opened or locked.
    static InstanceLock acquire(const std::string& name);

private:
    explicit InstanceLock(files::FileDescriptor fd) : m_fd(std::move(fd)) {}

    files::FileDescriptor m_fd;
};

// Runs work under the lock on name without losing a start of the program: a start that finds
// the lock held leaves a request to run once more (the file runtimeFolder() + "/" + name +
// ".again") and returns false without running work; the holder, once it has released the lock,
// takes the lock again and runs work once more whenever it finds a request. So every start is
// followed by a run of work that began after it. True when this process ran work. Throws
// faults::W32Fault when the files cannot be made or locked; exceptions of work pass through.
bool runWithoutLosingStarts(const std::string& name, const std::function<void()>& work);

// Sends one datagram to the socket runtimeFolder() + "/" + name when some process has bound it,
// so a listener learns that the program has finished its work. Nothing happens when no one
// listens; failures are ignored.
void signalCompletion(const std::string& name);

}  // namespace bravik::platform
