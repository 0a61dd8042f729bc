// notification_socket.h - the notification service's control socket: a datagram socket in the
// runtime folder on which clients announce changes and tests announce clock changes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_descriptor.h"
#include "platform/instance_lock.h"

namespace bravik::platform {

// The entries changed: read them again.
inline constexpr std::string_view kEntriesChangedMessage = "changed";
// Act as on a jump of the wall clock: start the clock-change entries and read the time entries
// again. Lets tests and bravikctl drive the clock-change path without touching the clock.
inline constexpr std::string_view kClockChangedMessage = "clock-changed";

// runtimeFolder() + "/notifyd.socket".
std::string notificationSocketPath();

// True when a service has the socket bound.
bool isNotificationServiceListening();

// Sends one message to the service without waiting; false when no service listens (or its
// queue is full, which means it has messages left to read anyway). Throws W32Fault when the
// runtime folder is unusable.
bool sendToNotificationService(std::string_view message);

// The service's end. It holds the instance lock "notifyd.lock" of the runtime folder for the
// service's life, so that one service runs per user, and writes the service's process id in
// decimal and a line feed to runtimeFolder() + "/notifyd.pid". The socket is bound after removing
// a socket file that a service which ended without cleaning up left behind. Both files are
// removed when the object goes.
class NotificationSocket {
public:
    // The socket, or nothing when another service holds the lock. Throws W32Fault when the lock
    // or the socket cannot be made.
    static std::unique_ptr<NotificationSocket> tryBind();
    ~NotificationSocket();
    NotificationSocket(const NotificationSocket&) = delete;
    NotificationSocket& operator=(const NotificationSocket&) = delete;

    // Readable when a message waits.
    int fd() const { return m_fd.get(); }
    // Every message waiting, without blocking.
    std::vector<std::string> receive();

private:
    NotificationSocket(InstanceLock lock, files::FileDescriptor fd, std::string path);

    InstanceLock m_lock;
    files::FileDescriptor m_fd;
    std::string m_path;
};

}  // namespace bravik::platform
