// notification_client.cpp - the notification entries with the wake-up of a running service.
#include "platform/notification_client.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "common/faults.h"
#include "common/locale.h"
#include "platform/notification_socket.h"
#include "platform/user_folders.h"

namespace bravik::platform {
namespace {

// A running service reads the entries again; one that is not running reads them when it starts.
// The announcement is only a hint, so nothing about it can fail a change that was stored.
void announceChange() {
    try {
        sendToNotificationService(kEntriesChangedMessage);
    } catch (const faults::Fault&) {
    }
}

}  // namespace

NotificationClient::NotificationClient(std::string databasePath)
    : m_store(std::move(databasePath)) {}

std::string NotificationClient::defaultPath() {
    const std::string data = applicationDataFolder();
    if (data.empty()) {
        throw faults::W32Fault::fromSystemError(ENOENT);
    }
    return data + "/bravik/notifications.db";
}

std::vector<NotificationEntry> NotificationClient::list() const {
    return m_store.list();
}

std::int64_t NotificationClient::addTime(const LocalDateTime& start, std::string_view program,
                                         std::string_view commandLine, AfterFiring afterFiring) {
    const std::int64_t handle =
        m_store.addTime(start, program, commandLine, std::time(nullptr), afterFiring);
    announceChange();
    return handle;
}

std::int64_t NotificationClient::addInstant(std::time_t instant, std::string_view program,
                                            std::string_view commandLine) {
    const std::int64_t handle = m_store.addInstant(instant, program, commandLine);
    announceChange();
    return handle;
}

std::int64_t NotificationClient::addEvent(int event, std::string_view program,
                                          std::string_view commandLine) {
    const std::int64_t handle = m_store.addEvent(event, program, commandLine);
    announceChange();
    return handle;
}

bool NotificationClient::clear(std::int64_t handle) {
    const bool cleared = m_store.clear(handle);
    if (cleared) {
        announceChange();
    }
    return cleared;
}

void removePreviousNotifications(NotificationClient& client, std::string_view modulePath,
                                 std::span<const std::int64_t> kept) {
    for (const NotificationEntry& entry : client.list()) {
        if (!locale::equalsIgnoreCase(entry.program, modulePath) ||
            std::find(kept.begin(), kept.end(), entry.handle) != kept.end()) {
            continue;
        }
        try {
            client.clear(entry.handle);
        } catch (const faults::Fault&) {
            // As with an entry that cannot be read, the others are still cleared.
        }
    }
}

}  // namespace bravik::platform
