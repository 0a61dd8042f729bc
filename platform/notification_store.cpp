// notification_store.cpp - notification entries as rows of one table, fired ones kept apart.
#include "platform/notification_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <tuple>

#include "common/faults.h"
#include "platform/wall_clock.h"

namespace bravik::platform {
namespace {

// start holds a time entry's local start time in the text form of formatLocalDateTime; it is
// NULL for an event entry. fired keeps the last
// kFiredKept entries that fired.
constexpr std::string_view kCreateTables = R"sql(
CREATE TABLE entries (
    handle INTEGER PRIMARY KEY AUTOINCREMENT,
    trigger INTEGER NOT NULL,
    event INTEGER NOT NULL,
    program TEXT NOT NULL,
    command_line TEXT NOT NULL,
    start TEXT
);
CREATE INDEX entries_by_start ON entries(trigger, start, handle);
CREATE TABLE fired (
    handle INTEGER PRIMARY KEY,
    program TEXT NOT NULL,
    command_line TEXT NOT NULL,
    start TEXT NOT NULL,
    fired_at TEXT NOT NULL
);
)sql";

// registered: when a time entry was registered, in seconds since the epoch (NULL in entries
// stored before); exact: the instant an exact time entry fires; starting: 1 while the service
// starts the entry's program; wall: the start fields as seconds read as UTC (fieldsAsUtc), so
// that the entries near a moment are found without reading them all: every instant an entry
// can fire at lies within kLargestUtcOffset of it (a retried entry's wall follows its retry). NULL
// for a start that does not parse.
constexpr std::string_view kAddInstants = R"sql(
ALTER TABLE entries ADD COLUMN registered INTEGER;
ALTER TABLE entries ADD COLUMN exact INTEGER;
ALTER TABLE entries ADD COLUMN starting INTEGER NOT NULL DEFAULT 0;
ALTER TABLE entries ADD COLUMN wall INTEGER;
UPDATE entries SET wall = CAST(strftime('%s', start) AS INTEGER) WHERE start IS NOT NULL;
CREATE INDEX entries_by_wall ON entries(trigger, wall);
)sql";

// after_firing: an AfterFiring; attempts: how often a RetryUntilCleared entry was started.
constexpr std::string_view kAddRetries = R"sql(
ALTER TABLE entries ADD COLUMN after_firing INTEGER NOT NULL DEFAULT 0;
ALTER TABLE entries ADD COLUMN attempts INTEGER NOT NULL DEFAULT 0;
)sql";

constexpr int kFiredKept = 1000;

constexpr std::string_view kColumns =
    "handle, trigger, event, program, command_line, start, registered, exact, starting, "
    "after_firing, attempts";

const Schema& schema() {
    static const Schema kSchema = {
        .migrations = {sqlScript(kCreateTables), sqlScript(kAddInstants), sqlScript(kAddRetries)}};
    return kSchema;
}

std::optional<std::time_t> instantColumn(const Statement& row, int column) {
    return row.isNull(column) ? std::nullopt
                              : std::optional(static_cast<std::time_t>(row.integer(column)));
}

NotificationEntry entryOf(const Statement& row) {
    NotificationEntry entry;
    entry.handle = row.integer(0);
    entry.trigger = row.integer(1) == static_cast<int>(TriggerType::Event) ? TriggerType::Event
                                                                           : TriggerType::Time;
    entry.event = static_cast<int>(row.integer(2));
    entry.program = row.text(3);
    entry.commandLine = row.text(4);
    if (!row.isNull(5)) {
        // A start time that does not parse (written by hand) reads as all zeros (firingInstant).
        entry.start = parseLocalDateTime(row.text(5)).value_or(LocalDateTime{});
    }
    entry.registered = instantColumn(row, 6);
    entry.exactInstant = instantColumn(row, 7);
    entry.starting = row.integer(8) != 0;
    entry.afterFiring = row.integer(9) == static_cast<int>(AfterFiring::RetryUntilCleared)
                            ? AfterFiring::RetryUntilCleared
                            : AfterFiring::Remove;
    entry.attempts = static_cast<int>(row.integer(10));
    return entry;
}

// The time entries in the order they fire, then by handle.
std::vector<NotificationEntry> byFiring(std::vector<NotificationEntry> entries) {
    std::vector<std::pair<std::time_t, NotificationEntry>> timed;
    for (NotificationEntry& entry : entries) {
        const std::time_t instant = firingInstant(entry);
        timed.emplace_back(instant, std::move(entry));
    }
    std::sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first, a.second.handle) < std::tie(b.first, b.second.handle);
    });
    entries.clear();
    for (auto& [instant, entry] : timed) {
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<NotificationEntry> entriesOf(Statement& select) {
    std::vector<NotificationEntry> entries;
    while (select.step()) {
        entries.push_back(entryOf(select));
    }
    return entries;
}

void checkText(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
        throw faults::W32Fault::fromSystemError(EINVAL);
    }
}

void checkProgram(std::string_view program, std::string_view commandLine) {
    if (program.empty()) {
        throw faults::W32Fault::fromSystemError(EINVAL);
    }
    checkText(program);
    checkText(commandLine);
}

// Creates the folder of the database when it is missing; the last folder is the user's alone.
std::string withFolder(std::string databasePath) {
    const std::filesystem::path folder = std::filesystem::path(databasePath).parent_path();
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder.parent_path(), error);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            throw faults::W32Fault::lastError();
        }
    }
    return databasePath;
}

}  // namespace

std::chrono::seconds retryDelay(int attempt) {
    using namespace std::chrono_literals;
    constexpr std::chrono::seconds kDelays[] = {5s, 30s, 2min, 5min};
    const int last = static_cast<int>(std::size(kDelays)) - 1;
    return kDelays[std::clamp(attempt - 1, 0, last)];
}

std::time_t firingInstant(const NotificationEntry& entry) {
    if (entry.exactInstant) {
        return *entry.exactInstant;
    }
    // A start time that does not parse (written by hand) reads as all zeros: due at once, so
    // that the service fires it rather than keeping it for ever.
    return isValid(entry.start) ? instantOf(entry.start, entry.registered) : 0;
}

NotificationStore::NotificationStore(std::string path)
    : m_db(withFolder(std::move(path)), schema()) {}

std::vector<NotificationEntry> NotificationStore::list() const {
    Statement timed(m_db, "SELECT " + std::string(kColumns) + " FROM entries WHERE trigger = 2");
    Statement events(m_db, "SELECT " + std::string(kColumns) +
                               " FROM entries WHERE trigger != 2 ORDER BY handle");
    std::vector<NotificationEntry> entries = byFiring(entriesOf(timed));
    for (NotificationEntry& entry : entriesOf(events)) {
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::int64_t NotificationStore::addTime(const LocalDateTime& start, std::string_view program,
                                        std::string_view commandLine,
                                        std::optional<std::time_t> registered,
                                        AfterFiring afterFiring) {
    checkProgram(program, commandLine);
    if (!isValid(start)) {
        throw faults::W32Fault::fromSystemError(EINVAL);
    }
    Statement insert(m_db,
                     "INSERT INTO entries (trigger, event, program, command_line, start, wall, "
                     "registered, after_firing) VALUES (?1, 0, ?2, ?3, ?4, ?5, ?6, ?7)");
    insert.bind(1, static_cast<std::int64_t>(TriggerType::Time))
        .bind(2, program)
        .bind(3, commandLine)
        .bind(4, formatLocalDateTime(start))
        .bind(5, static_cast<std::int64_t>(fieldsAsUtc(start)))
        .bind(7, static_cast<std::int64_t>(afterFiring));
    if (registered) {
        insert.bind(6, static_cast<std::int64_t>(*registered));
    } else {
        insert.bindNull(6);
    }
    insert.step();
    return m_db.lastInsertRowId();
}

std::int64_t NotificationStore::addInstant(std::time_t instant, std::string_view program,
                                           std::string_view commandLine) {
    checkProgram(program, commandLine);
    const LocalDateTime start = localDateTimeOf(instant);
    if (!isValid(start)) {
        throw faults::W32Fault::fromSystemError(EINVAL);
    }
    Statement(m_db,
              "INSERT INTO entries (trigger, event, program, command_line, start, wall, "
              "registered, exact) VALUES (?1, 0, ?2, ?3, ?4, ?5, ?6, ?6)")
        .bind(1, static_cast<std::int64_t>(TriggerType::Time))
        .bind(2, program)
        .bind(3, commandLine)
        .bind(4, formatLocalDateTime(start))
        .bind(5, static_cast<std::int64_t>(fieldsAsUtc(start)))
        .bind(6, static_cast<std::int64_t>(instant))
        .step();
    return m_db.lastInsertRowId();
}

std::int64_t NotificationStore::addEvent(int event, std::string_view program,
                                         std::string_view commandLine) {
    checkProgram(program, commandLine);
    if (event < 1) {
        throw faults::W32Fault::fromSystemError(EINVAL);
    }
    Statement(m_db,
              "INSERT INTO entries (trigger, event, program, command_line, start) "
              "VALUES (?1, ?2, ?3, ?4, NULL)")
        .bind(1, static_cast<std::int64_t>(TriggerType::Event))
        .bind(2, event)
        .bind(3, program)
        .bind(4, commandLine)
        .step();
    return m_db.lastInsertRowId();
}

bool NotificationStore::clear(std::int64_t handle) {
    Statement(m_db, "DELETE FROM entries WHERE handle = ?1").bind(1, handle).step();
    return m_db.changes() > 0;
}

std::optional<std::time_t> NotificationStore::nextFiring() const {
    // The entry that fires first lies within twice the largest offset of the earliest start.
    Statement select(m_db, "SELECT " + std::string(kColumns) +
                               " FROM entries WHERE trigger = 2 AND (wall IS NULL OR wall <= "
                               "(SELECT min(wall) FROM entries WHERE trigger = 2) + ?1)");
    select.bind(1, static_cast<std::int64_t>(2 * kLargestUtcOffset));
    const std::vector<NotificationEntry> first = byFiring(entriesOf(select));
    if (first.empty()) {
        return std::nullopt;
    }
    return firingInstant(first.front());
}

std::vector<NotificationEntry> NotificationStore::dueEntries(std::time_t now) const {
    Statement select(m_db, "SELECT " + std::string(kColumns) +
                               " FROM entries WHERE trigger = 2 AND (starting != 0 OR "
                               "wall IS NULL OR wall <= ?1)");
    select.bind(1, static_cast<std::int64_t>(now + kLargestUtcOffset));
    std::vector<NotificationEntry> due;
    for (NotificationEntry& entry : byFiring(entriesOf(select))) {
        if (entry.starting || firingInstant(entry) <= now) {
            due.push_back(std::move(entry));
        }
    }
    return due;
}

bool NotificationStore::markStarting(std::int64_t handle) {
    Statement(m_db, "UPDATE entries SET starting = 1 WHERE handle = ?1 AND trigger = 2")
        .bind(1, handle)
        .step();
    return m_db.changes() > 0;
}

std::optional<int> NotificationStore::attemptsIfRetried(std::int64_t handle) {
    Statement select(m_db, "SELECT attempts FROM entries WHERE handle = ?1 AND after_firing = ?2");
    select.bind(1, handle).bind(2, static_cast<std::int64_t>(AfterFiring::RetryUntilCleared));
    return select.step() ? std::optional(static_cast<int>(select.integer(0))) : std::nullopt;
}

void NotificationStore::recordFired(std::int64_t handle, std::time_t firedAt) {
    Transaction transaction(m_db, TransactionKind::Write);
    Statement(m_db,
              "INSERT OR REPLACE INTO fired (handle, program, command_line, start, fired_at) "
              "SELECT handle, program, command_line, start, ?2 FROM entries WHERE handle = ?1")
        .bind(1, handle)
        .bind(2, formatLocalDateTime(localDateTimeOf(firedAt)))
        .step();
    if (const std::optional<int> done = attemptsIfRetried(handle)) {
        // The retry fires at an exact instant; wall follows it, so that the bounds of
        // nextFiring and dueEntries still hold, while start keeps the time it was registered for.
        const int attempt = *done + 1;
        const std::time_t retryAt = firedAt + retryDelay(attempt).count();
        Statement(m_db,
                  "UPDATE entries SET starting = 0, attempts = ?2, exact = ?3, wall = ?4 "
                  "WHERE handle = ?1")
            .bind(1, handle)
            .bind(2, attempt)
            .bind(3, static_cast<std::int64_t>(retryAt))
            .bind(4, static_cast<std::int64_t>(fieldsAsUtc(localDateTimeOf(retryAt))))
            .step();
    } else {
        Statement(m_db, "DELETE FROM entries WHERE handle = ?1").bind(1, handle).step();
    }
    Statement(m_db,
              "DELETE FROM fired WHERE handle NOT IN "
              "(SELECT handle FROM fired ORDER BY handle DESC LIMIT ?1)")
        .bind(1, kFiredKept)
        .step();
    transaction.commit();
}

std::vector<NotificationEntry> NotificationStore::eventEntries(int event) const {
    Statement select(m_db, "SELECT " + std::string(kColumns) +
                               " FROM entries WHERE trigger = 1 AND event = ?1 ORDER BY handle");
    select.bind(1, event);
    return entriesOf(select);
}

}  // namespace bravik::platform
