// notification_socket.cpp - the service's datagram socket and its instance lock.
#include "platform/notification_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/faults.h"
#include "common/file_descriptor.h"
#include "platform/file_system.h"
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
    auto lock = InstanceLock::tryAcquire("notifyd.lock");
    if (!lock) {
        return nullptr;
    }
    const std::string folder = runtimeFolder();
    // Whoever must stop the service finds it here.
    replaceFile(folder + "/notifyd.pid", std::to_string(getpid()) + "\n");
    const std::string path = folder + "/notifyd.socket";
    const sockaddr_un address = addressOf(path);
    files::FileDescriptor fd(datagramSocket(SOCK_NONBLOCK));
    // Holding the lock, this is the only service: a socket file here is a dead one's.
    unlink(path.c_str());
    if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        throw faults::W32Fault::lastError();
    }
    return std::unique_ptr<NotificationSocket>(
        new NotificationSocket(std::move(*lock), std::move(fd), path));
}

NotificationSocket::NotificationSocket(InstanceLock lock, files::FileDescriptor fd,
                                       std::string path)
    : m_lock(std::move(lock)), m_fd(std::move(fd)), m_path(std::move(path)) {}

NotificationSocket::~NotificationSocket() {
    // The files go while the lock still keeps another service from making new ones.
    unlink(m_path.c_str());
    unlink((files::folderOf(m_path) + "/notifyd.pid").c_str());
}

std::vector<std::string> NotificationSocket::receive() {
    std::vector<std::string> messages;
    char buffer[kLongestMessage];
    for (;;) {
        const ssize_t size = recv(m_fd.get(), buffer, sizeof buffer, 0);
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
