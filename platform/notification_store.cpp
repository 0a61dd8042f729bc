// notification_store.cpp - notification entries as rows of one table, fired ones kept apart.
#include "platform/notification_store.h"

#include <cerrno>

#include "common/faults.h"

namespace bravik::platform {
namespace {

// start holds a time entry's local start time in the text form of formatLocalDateTime, whose
// text order is the calendar order; it is NULL for an event entry. fired keeps the last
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

constexpr int kFiredKept = 1000;

constexpr std::string_view kColumns = "handle, trigger, event, program, command_line, start";

const Schema& schema() {
    static const Schema kSchema = {.migrations = {sqlScript(kCreateTables)}};
    return kSchema;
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
        // A start time that does not parse (written by hand) reads as all zeros, which sorts
        // first, so the service fires it rather than keeping it for ever.
        entry.start = parseLocalDateTime(row.text(5)).value_or(LocalDateTime{});
    }
    return entry;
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

}  // namespace

NotificationStore::NotificationStore(std::string path) : m_db(std::move(path), schema()) {}

std::vector<NotificationEntry> NotificationStore::list() const {
    Statement select(m_db, "SELECT " + std::string(kColumns) +
                               " FROM entries ORDER BY trigger = 1, start, handle");
    return entriesOf(select);
}

std::int64_t NotificationStore::addTime(const LocalDateTime& start, std::string_view program,
                                        std::string_view commandLine) {
    checkProgram(program, commandLine);
    if (!isValid(start)) {
        throw faults::W32Fault::fromSystemError(EINVAL);
    }
    Statement(m_db,
              "INSERT INTO entries (trigger, event, program, command_line, start) "
              "VALUES (?1, 0, ?2, ?3, ?4)")
        .bind(1, static_cast<std::int64_t>(TriggerType::Time))
        .bind(2, program)
        .bind(3, commandLine)
        .bind(4, formatLocalDateTime(start))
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

std::optional<LocalDateTime> NotificationStore::earliestStart() const {
    Statement select(m_db, "SELECT " + std::string(kColumns) +
                               " FROM entries WHERE trigger = 2 ORDER BY start, handle LIMIT 1");
    if (!select.step()) {
        return std::nullopt;
    }
    return entryOf(select).start;
}

std::optional<NotificationEntry> NotificationStore::takeNextDue(const LocalDateTime& now) {
    const std::string nowText = formatLocalDateTime(now);
    Transaction transaction(m_db, TransactionKind::Write);
    Statement select(m_db, "SELECT " + std::string(kColumns) +
                               " FROM entries WHERE trigger = 2 AND start <= ?1 "
                               "ORDER BY start, handle LIMIT 1");
    select.bind(1, nowText);
    std::vector<NotificationEntry> due = entriesOf(select);
    if (due.empty()) {
        return std::nullopt;
    }
    const std::int64_t handle = due.front().handle;
    Statement(m_db,
              "INSERT OR REPLACE INTO fired (handle, program, command_line, start, fired_at) "
              "SELECT handle, program, command_line, start, ?2 FROM entries WHERE handle = ?1")
        .bind(1, handle)
        .bind(2, nowText)
        .step();
    Statement(m_db, "DELETE FROM entries WHERE handle = ?1").bind(1, handle).step();
    Statement(m_db,
              "DELETE FROM fired WHERE handle NOT IN "
              "(SELECT handle FROM fired ORDER BY handle DESC LIMIT ?1)")
        .bind(1, kFiredKept)
        .step();
    transaction.commit();
    return std::move(due.front());
}

std::vector<NotificationEntry> NotificationStore::eventEntries(int event) const {
    Statement select(m_db, "SELECT " + std::string(kColumns) +
                               " FROM entries WHERE trigger = 1 AND event = ?1 ORDER BY handle");
    select.bind(1, event);
    return entriesOf(select);
}

}  // namespace bravik::platform
