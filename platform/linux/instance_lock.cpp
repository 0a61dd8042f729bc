// instance_lock.cpp - flock on a runtime file, and a datagram to a runtime socket.
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/faults.h"
#include "platform/user_folders.h"

namespace bravik::platform {

std::optional<InstanceLock> InstanceLock::tryAcquire(const std::string& name) {
    const std::string path = runtimeFolder() + "/" + name;
    files::FileDescriptor fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
        throw faults::W32Fault::lastError();
    }
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return std::nullopt;
        }
        throw faults::W32Fault::lastError();
    }
    return InstanceLock(std::move(fd));
}

InstanceLock InstanceLock::acquire(const std::string& name) {
    const std::string path = runtimeFolder() + "/" + name;
    files::FileDescriptor fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
        throw faults::W32Fault::lastError();
    }
    // flock(2): a blocking LOCK_EX may be interrupted by a signal handler (EINTR); wait again.
    while (flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            throw faults::W32Fault::lastError();
        }
    }
    return InstanceLock(std::move(fd));
}

void signalCompletion(const std::string& name) {
    std::string path;
    try {
        path = runtimeFolder() + "/" + name;
    } catch (const faults::IFaultBase&) {
        return;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const files::FileDescriptor fd(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) {
        return;
    }
    // sendto(2) fails with ENOENT or ECONNREFUSED when nobody has bound the name: nobody listens.
    static constexpr char kDone[] = "done";
    sendto(fd.get(), kDone, sizeof kDone - 1, MSG_NOSIGNAL,
           reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

}  // namespace bravik::platform
