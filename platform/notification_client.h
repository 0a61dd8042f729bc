// notification_client.h - what Bravik's programs use of the notification service: its entries
// and the wake-up of a running service (starting it: service_control.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_date_time.h"
#include "platform/notification_store.h"

namespace bravik::platform {

// The notification entries of the user, with every change announced to a running service so
// that it sees the change at once. Changes work while the service is not running: it reads the
// entries when it starts, and fires the time entries whose start time has passed.
//
// Failures are those of NotificationStore (SqliteFault, a W32Fault, or W32Fault EINVAL for an
// entry that cannot be stored).
class NotificationClient {
public:
    // Opens the database at databasePath, creating it and its folder when they are missing.
    explicit NotificationClient(std::string databasePath = defaultPath());

    // applicationDataFolder() + "/bravik/notifications.db".
    static std::string defaultPath();

    const std::string& path() const { return m_store.path(); }

    // Time entries by firing instant, then handle; event entries after them, by handle.
    std::vector<NotificationEntry> list() const;
    // A new time entry: program starts once at the local time start (read by instantOf from
    // now, the moment of registering), with commandLine split into its arguments
    // (splitCommandLine), and is then removed or, with RetryUntilCleared, kept until cleared.
    // Returns the new entry's handle.
    std::int64_t addTime(const LocalDateTime& start, std::string_view program,
                         std::string_view commandLine,
                         AfterFiring afterFiring = AfterFiring::Remove);
    // A new time entry that starts program once at the instant, whatever the local clock reads
    // then.
    std::int64_t addInstant(std::time_t instant, std::string_view program,
                            std::string_view commandLine);
    // A new event entry: program starts every time the event happens (kClockChangedEvent).
    std::int64_t addEvent(int event, std::string_view program, std::string_view commandLine);
    // Removes the entry; false when no entry has the handle.
    bool clear(std::int64_t handle);

private:
    NotificationStore m_store;
};

// Clears every entry whose program is modulePath, compared without regard to case
// (locale::equalsIgnoreCase), but those whose handles are kept (the ones just registered);
// entries of other programs are left alone, and an entry that cannot be cleared is skipped.
// Throws W32Fault when the entries cannot be listed.
void removePreviousNotifications(NotificationClient& client, std::string_view modulePath,
                                 std::span<const std::int64_t> kept = {});

}  // namespace bravik::platform
