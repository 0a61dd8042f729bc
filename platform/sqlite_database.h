// sqlite_database.h - one SQLite database shared by several processes: opening, statements,
// transactions, schema migrations and seeds, and the fault that keeps SQLite's result code.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/faults.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bravik::platform {

// A failure reported by SQLite: a COMFault with source "SQLite", SQLite's message as its
// description and the generic failure code, which also keeps SQLite's extended result code so
// that a caller can tell a busy database from a full disk, a read-only file or a corrupt one.
class SqliteFault : public faults::COMFault {
public:
    enum class Kind {
        Busy,      // another connection holds a lock longer than the busy timeout
        Full,      // the disk or the database's size limit is full
        ReadOnly,  // the file or the connection cannot be written
        Corrupt,   // the file is damaged or is not a database
        Other,
    };

    SqliteFault(int sqliteCode, std::string description);

    // SQLite's extended result code (SQLITE_BUSY_SNAPSHOT, SQLITE_IOERR_WRITE, ...); its low
    // byte is the primary code (SQLITE_BUSY, SQLITE_IOERR, ...).
    int sqliteCode() const noexcept { return m_sqliteCode; }
    int primaryCode() const noexcept { return m_sqliteCode & 0xFF; }
    Kind kind() const noexcept;

private:
    int m_sqliteCode;
};

class SqliteDatabase;

// One step that brings a database's schema from one version to the next, or applies a seed.
// It runs inside the set-up transaction and throws to roll the whole set-up back.
using SchemaStep = std::function<void(SqliteDatabase&)>;

// A step that executes SQL statements.
SchemaStep sqlScript(std::string_view sql);

// Data a database starts with, applied once by name: a seed that is recorded as applied never
// runs again, so what the user deleted does not come back, and a later version adds data to
// existing databases by adding a seed. A seed must not overwrite data that is already there
// (INSERT ... ON CONFLICT DO NOTHING).
struct Seed {
    std::string name;
    SchemaStep apply;
};

// What a database holds. migrations[i] brings PRAGMA user_version from i to i + 1; the list only
// grows, and a released step never changes. Seeds run after the migrations and are recorded in
// the table applied_seeds (name TEXT PRIMARY KEY), which the set-up creates.
struct Schema {
    std::vector<SchemaStep> migrations = {};
    std::vector<Seed> seeds = {};
};

// A database that was damaged and has been set aside: where it was, the name it has now, and
// what was wrong with it.
struct SetAsideDatabase {
    std::string path;
    std::string asidePath;
    std::string reason;
};

// Told of every database that this process sets aside, after the line on standard error (the
// scheduler also writes them to its log); what it throws is dropped. Replaces the previous
// listener; an empty function removes it.
void setSetAsideListener(std::function<void(const SetAsideDatabase&)> listener);

// One connection to a database file, for one thread (every Bravik program is single-threaded).
//
// Opening creates the file when it is missing (laid out under another name and linked into
// place, so that an empty file is never a new one but a truncated one, and damaged), switches
// it to WAL (readers go on while one
// process writes), sets a busy timeout (a writer waits for another rather than failing) and
// turns foreign keys on; then, when the schema is behind or a seed is pending, it applies the
// missing migrations and seeds in one immediate transaction, so that two processes opening a
// new database at the same moment apply each step exactly once. An up-to-date database is
// recognised by reads alone. The folder must exist.
//
// A database that cannot be trusted never stops a program: when SQLite finds the file damaged
// or not a database, or the tables that the schema makes have other columns (a file made by
// something else), the file is set aside with its write-ahead log (renamed to
// path + ".broken-YYYYMMDDTHHMMSS", never deleted), said on standard error and to the
// set-aside listener, and a new database is made in its place.
//
// When the file or its folder cannot be written, or the disk is full, the database is opened for
// reading only, so that reading works from a read-only folder or a full disk (where a change
// fails with a SqliteFault of kind Full that says so); a change then fails with a SqliteFault of
// kind ReadOnly, and a damaged file or one that needs a migration cannot be mended and fails to
// open (kinds Corrupt and ReadOnly).
//
// Every failure of SQLite is a SqliteFault; a file whose tables are not the schema's is one of
// kind Corrupt.
class SqliteDatabase {
public:
    static constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};

    SqliteDatabase(std::string path, const Schema& schema,
                   std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout);
    ~SqliteDatabase();
    SqliteDatabase(SqliteDatabase&&) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&&) noexcept;

    const std::string& path() const { return m_path; }
    // Whether the file at path() is no longer the one this connection opened (another process
    // found it damaged and set it aside), or has been cut to nothing or overwritten (it no
    // longer begins as a database). A connection that lives long then opens it again.
    bool isReplaced() const;

    // Runs one or more SQL statements without results.
    void execute(std::string_view sql);
    // The row id of the last successful INSERT on this connection.
    std::int64_t lastInsertRowId() const;
    // The rows changed by the last INSERT, UPDATE or DELETE on this connection.
    int changes() const;
    // PRAGMA user_version: the number of migrations applied.
    std::int64_t userVersion();

    // Throws a SqliteFault for status unless it is SQLITE_OK, SQLITE_ROW or SQLITE_DONE.
    void check(int status) const;

    sqlite3* handle() const { return m_db.get(); }

private:
    struct Closer {
        void operator()(sqlite3* db) const noexcept;
    };

    void openConnection(const std::string& name, int flags);
    bool startsAsADatabase() const;
    void createIfMissing(const Schema& schema, std::chrono::milliseconds busyTimeout);
    void openForWriting(const Schema& schema, std::chrono::milliseconds busyTimeout);
    void openForReading(const Schema& schema);
    // Both return whether the file carries the checked-layout mark, whose layout is then not
    // checked again.
    bool checkIntegrity(const Schema& schema);
    bool checkLayout(const Schema& schema);
    bool hasCheckedLayoutMark();

    // The header's application id of a database whose layout has been checked ("Brvk").
    static constexpr std::int64_t kCheckedLayoutMark = 0x4272766B;
    void setUp(const Schema& schema, std::chrono::milliseconds busyTimeout);
    bool isUpToDate(const Schema& schema);
    void enableWal(std::chrono::milliseconds busyTimeout);

    std::string m_path;
    std::unique_ptr<sqlite3, Closer> m_db;
    // The file this connection opened (device and inode), to tell when it was set aside.
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
    // Opened for reading because the disk is full: a change says so.
    bool m_diskFull = false;
};

// One prepared statement, finalised when it goes out of scope. Parameters are numbered from 1,
// columns from 0, as SQLite numbers them.
class Statement {
public:
    Statement(SqliteDatabase& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t number);
    // An empty text is bound as an empty text, never as NULL.
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, std::span<const std::uint8_t> bytes);
    Statement& bindNull(int index);

    // Runs the statement to its next row: true while there is a row to read.
    bool step();
    // Makes the statement ready to run again, with no parameters bound.
    void reset();

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::vector<std::uint8_t> bytes(int column) const;
    bool isNull(int column) const;

private:
    SqliteDatabase& m_db;
    sqlite3_stmt* m_statement = nullptr;
};

enum class TransactionKind {
    // A deferred transaction: one consistent view of the database for several reads.
    Read,
    // BEGIN IMMEDIATE: takes the write lock at once, waiting up to the busy timeout. A deferred
    // transaction that reads first and writes later could find another writer's commit in
    // between and fail with SQLITE_BUSY instead of waiting.
    Write,
};

// A transaction, rolled back when it goes out of scope uncommitted.
class Transaction {
public:
    Transaction(SqliteDatabase& db, TransactionKind kind);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    SqliteDatabase& m_db;
    bool m_committed = false;
};

}  // namespace bravik::platform
