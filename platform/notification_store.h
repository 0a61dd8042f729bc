// notification_store.h - the notification entries in their SQLite database, shared by the
// notification service and its clients.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_date_time.h"
#include "platform/sqlite_database.h"

namespace bravik::platform {

// What makes an entry start its program.
enum class TriggerType {
    Event = 1,  // every time its event happens; the entry stays until it is cleared
    Time = 2,   // once, at its start time; the entry is removed when it fires
};

// The event of an event entry: the wall clock jumped or the time zone changed.
inline constexpr int kClockChangedEvent = 1;

// One entry: which program to start, with which command line, and when.
struct NotificationEntry {
    std::int64_t handle = 0;
    TriggerType trigger = TriggerType::Time;
    // The event number of an event entry; 0 for a time entry.
    int event = 0;
    std::string program;
    std::string commandLine;
    // The local start time of a time entry; all fields 0 for an event entry.
    LocalDateTime start;

    friend bool operator==(const NotificationEntry&, const NotificationEntry&) = default;
};

// The database of notification entries. Handles are never reused, so a client that clears an
// old handle never clears a newer entry. Every change is one write transaction; the service and
// any number of clients may use the database at once.
//
// Failures are faults: a SqliteFault from the database, W32Fault (EINVAL) for an entry that
// cannot be stored (an empty program, a NUL character, fields that are not a valid time, an
// event number below 1).
class NotificationStore {
public:
    // Opens the database at path, creating it when it is new. The folder must exist.
    explicit NotificationStore(std::string path);

    const std::string& path() const { return m_db.path(); }
    // Whether another process set the database aside as damaged (SqliteDatabase::isReplaced).
    bool isReplaced() const { return m_db.isReplaced(); }

    // Time entries by start time, then handle; event entries after them, by handle.
    std::vector<NotificationEntry> list() const;
    std::int64_t addTime(const LocalDateTime& start, std::string_view program,
                         std::string_view commandLine);
    std::int64_t addEvent(int event, std::string_view program, std::string_view commandLine);
    // False when no entry has the handle.
    bool clear(std::int64_t handle);

    // The service's side.

    // The earliest start time of the time entries, if there is one.
    std::optional<LocalDateTime> earliestStart() const;
    // Removes the first time entry (in list order) whose start time is at or before now and
    // records it as fired (program, command line, start time, and when it fired), in one
    // transaction: an entry is either still waiting or recorded as fired, whatever happens to
    // the process. Entries are taken one at a time, each just before its program starts, so
    // that a service killed while it starts several loses at most the one it was starting.
    std::optional<NotificationEntry> takeNextDue(const LocalDateTime& now);
    // The event entries for the event, by handle.
    std::vector<NotificationEntry> eventEntries(int event) const;

private:
    // Reading prepares statements on the connection, so the const operations use it too.
    mutable SqliteDatabase m_db;
};

}  // namespace bravik::platform
