// notification_store.h - the notification entries in their SQLite database, shared by the
// notification service and its clients.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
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

// What becomes of a time entry once its program has started.
enum class AfterFiring {
    // It is removed: the start was all it asked for.
    Remove,
    // It stays until its program clears it, having done what it was started for (the scheduler
    // clears its wake-up once it has registered the next one). Until then the service starts
    // the program again after each of the delays of retryDelay, so a program that dies or fails
    // before it is done is started again until it succeeds.
    RetryUntilCleared,
};

// How long after its attempt-th start (1, 2, ...) a RetryUntilCleared entry that is still there
// fires again: 5 s, 30 s, 2 min, then every 5 min.
std::chrono::seconds retryDelay(int attempt);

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
    // When a time entry was registered (seconds since the epoch), which tells the two instances
    // of a repeated hour apart; unknown for entries stored before it was recorded.
    std::optional<std::time_t> registered;
    // The instant an exact time entry fires (a snooze: so many seconds from now, whatever the
    // local clock reads then); start holds the local reading of it at registration.
    std::optional<std::time_t> exactInstant;
    // The service has begun to start the entry's program and not yet recorded it: the entry is
    // removed only once its program has been started.
    bool starting = false;
    AfterFiring afterFiring = AfterFiring::Remove;
    // How often the service has started a RetryUntilCleared entry's program; its exact instant
    // is then the next attempt's, while start keeps the time it was registered for.
    int attempts = 0;

    friend bool operator==(const NotificationEntry&, const NotificationEntry&) = default;
};

// The instant a time entry fires in the current time zone: its exact instant, or its local
// start time read by instantOf with the moment it was registered.
std::time_t firingInstant(const NotificationEntry& entry);

// The database of notification entries. Handles are never reused, so a client that clears an
// old handle never clears a newer entry. Every change is one write transaction; the service and
// any number of clients may use the database at once.
//
// Failures are faults: a SqliteFault from the database, W32Fault (EINVAL) for an entry that
// cannot be stored (an empty program, a NUL character, fields that are not a valid time, an
// event number below 1).
class NotificationStore {
public:
    // Opens the database at path, creating it when it is new, and its folder (the last one the
    // user's alone) when it is missing.
    explicit NotificationStore(std::string path);

    const std::string& path() const { return m_db.path(); }
    // Whether another process set the database aside as damaged (SqliteDatabase::isReplaced).
    bool isReplaced() const { return m_db.isReplaced(); }

    // Time entries by firing instant, then handle; event entries after them, by handle.
    std::vector<NotificationEntry> list() const;
    // A time entry for the local time start, registered at the instant registered (unknown when
    // not given: the first instance of a repeated hour).
    std::int64_t addTime(const LocalDateTime& start, std::string_view program,
                         std::string_view commandLine,
                         std::optional<std::time_t> registered = std::nullopt,
                         AfterFiring afterFiring = AfterFiring::Remove);
    // A time entry that fires at the instant, however the local clock changes until then.
    std::int64_t addInstant(std::time_t instant, std::string_view program,
                            std::string_view commandLine);
    std::int64_t addEvent(int event, std::string_view program, std::string_view commandLine);
    // False when no entry has the handle.
    bool clear(std::int64_t handle);

    // The service's side. A time entry fires at least once: it is marked as starting, its
    // program is started, and only then is it removed and recorded as fired. A service that dies
    // in between finds the entry still marked when it starts again and starts it once more, so
    // a start is repeated only when the service died between starting a program and recording
    // it, and never lost.

    // The earliest firing instant of the time entries, if there is one.
    std::optional<std::time_t> nextFiring() const;
    // The time entries to start now: those marked as starting (left so by a service that
    // stopped before recording them) and those whose firing instant is at or before now, by
    // firing instant, then handle.
    std::vector<NotificationEntry> dueEntries(std::time_t now) const;
    // Marks a time entry as starting; false when it is gone (a client cleared it).
    bool markStarting(std::int64_t handle);
    // Records the entry as fired at the instant firedAt and, in the same transaction, removes
    // it, or for a RetryUntilCleared entry counts the attempt and makes it fire again
    // retryDelay(attempts) after firedAt.
    void recordFired(std::int64_t handle, std::time_t firedAt);
    // The event entries for the event, by handle.
    std::vector<NotificationEntry> eventEntries(int event) const;

private:
    // How often a RetryUntilCleared entry has been started; nothing for another entry or none.
    std::optional<int> attemptsIfRetried(std::int64_t handle);

    // Reading prepares statements on the connection, so the const operations use it too.
    mutable SqliteDatabase m_db;
};

}  // namespace bravik::platform
