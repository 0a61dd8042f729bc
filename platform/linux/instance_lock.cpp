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

bool runWithoutLosingStarts(const std::string& name, const std::function<void()>& work) {
    const std::string request = runtimeFolder() + "/" + name + ".again";
    std::optional<InstanceLock> lock = InstanceLock::tryAcquire(name);
    if (!lock) {
        // The request is made before the second try: a holder that still has the lock then
        // finds it after releasing, and one that released it already lets this start run.
        const files::FileDescriptor file(
            open(request.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (file.get() < 0) {
            throw faults::W32Fault::lastError();
        }
        lock = InstanceLock::tryAcquire(name);
        if (!lock) {
            return false;
        }
    }
    for (;;) {
        // A run covers every start made before it begins, so the requests so far are done.
        if (unlink(request.c_str()) != 0 && errno != ENOENT) {
            throw faults::W32Fault::lastError();
        }
        work();
        lock.reset();
        // A start that failed to take the lock left its request before this process released
        // it; when another process has the lock by now, that one runs for the request.
        if (access(request.c_str(), F_OK) != 0) {
            return true;
        }
        lock = InstanceLock::tryAcquire(name);
        if (!lock) {
            return true;
        }
    }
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
    sendto(fd.get(), kDone, sizeof kDone - 1, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
           sizeof address);
}

}  // namespace bravik::platform
