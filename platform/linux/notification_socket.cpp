// notification_socket.cpp - the service's datagram socket and its instance lock.
#include "platform/notification_socket.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/faults.h"
#include "common/file_descriptor.h"
#include "platform/user_folders.h"

namespace bravik::platform {
namespace {

constexpr std::size_t kLongestMessage = 256;

sockaddr_un addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        throw faults::W32Fault::fromSystemError(ENAMETOOLONG);
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

int datagramSocket(int flags) {
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | flags, 0);
    if (fd < 0) {
        throw faults::W32Fault::lastError();
    }
    return fd;
}

}  // namespace

std::string notificationSocketPath() {
    return runtimeFolder() + "/notifyd.socket";
}

bool isNotificationServiceListening() {
    const sockaddr_un address = addressOf(notificationSocketPath());
    files::FileDescriptor fd(datagramSocket(0));
    // connect(2) on a datagram socket of the Unix domain fails with ECONNREFUSED when the file
    // exists but no socket is bound to it, and with ENOENT when there is no file.
    return connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool sendToNotificationService(std::string_view message) {
    const sockaddr_un address = addressOf(notificationSocketPath());
    files::FileDescriptor fd(datagramSocket(0));
    return sendto(fd.get(), message.data(), message.size(), MSG_DONTWAIT,
                  reinterpret_cast<const sockaddr*>(&address),
                  sizeof address) == static_cast<ssize_t>(message.size());
}

std::unique_ptr<NotificationSocket> NotificationSocket::tryBind() {
    const std::string folder = runtimeFolder();
    // FIXME: the instance lock of the scheduler pass does the same; share it once it builds here.
    const int lockFd =
        open((folder + "/notifyd.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0) {
        throw faults::W32Fault::lastError();
    }
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(lockFd);
        if (error == EWOULDBLOCK) {
            return nullptr;
        }
        throw faults::W32Fault::fromSystemError(error);
    }
    const std::string path = folder + "/notifyd.socket";
    try {
        // The lock file names the service's process, for whoever must stop it.
        const std::string pid = std::to_string(getpid()) + "\n";
        if (ftruncate(lockFd, 0) != 0 ||
            write(lockFd, pid.data(), pid.size()) != static_cast<ssize_t>(pid.size())) {
            throw faults::W32Fault::lastError();
        }
        const sockaddr_un address = addressOf(path);
        const int fd = datagramSocket(SOCK_NONBLOCK);
        // Holding the lock, this is the only service: a socket file here is a dead one's.
        unlink(path.c_str());
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            const int error = errno;
            close(fd);
            throw faults::W32Fault::fromSystemError(error);
        }
        return std::unique_ptr<NotificationSocket>(new NotificationSocket(lockFd, fd, path));
    } catch (...) {
        close(lockFd);
        throw;
    }
}

NotificationSocket::NotificationSocket(int lockFd, int fd, std::string path)
    : m_lockFd(lockFd), m_fd(fd), m_path(std::move(path)) {}

NotificationSocket::~NotificationSocket() {
    // The file goes first, while the lock still keeps another service from binding a new one.
    unlink(m_path.c_str());
    close(m_fd);
    close(m_lockFd);
}

std::vector<std::string> NotificationSocket::receive() {
    std::vector<std::string> messages;
    char buffer[kLongestMessage];
    for (;;) {
        const ssize_t size = recv(m_fd, buffer, sizeof buffer, 0);
        if (size < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;  // EAGAIN: nothing more waits
        }
        messages.emplace_back(buffer, static_cast<std::size_t>(size));
    }
    return messages;
}

}  // namespace bravik::platform
