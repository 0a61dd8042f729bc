// sqlite_database.cpp - the SQLite layer: connection set-up, statements, transactions, schema.
#include "platform/sqlite_database.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cassert>
#include <filesystem>
#include <thread>

namespace bravik::platform {
namespace {

using namespace std::chrono_literals;

bool succeeded(int status) {
    return status == SQLITE_OK || status == SQLITE_ROW || status == SQLITE_DONE;
}

// Why a database file cannot be opened, in words; SQLite says only that it cannot.
std::string openFailureReason(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path file(path);
    if (fs::is_directory(file, error)) {
        return "it is a folder";
    }
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::exists(folder, error)) {
        return "its folder " + folder.string() + " does not exist";
    }
    if (!fs::is_directory(folder, error)) {
        return folder.string() + " is not a folder";
    }
    if (fs::exists(file, error)) {
        if (access(path.c_str(), R_OK | W_OK) != 0) {
            return "this user may not read and write it";
        }
    } else if (access(folder.c_str(), W_OK | X_OK) != 0) {
        return "this user may not make files in its folder " + folder.string();
    }
    return "";
}

}  // namespace

SqliteFault::SqliteFault(int sqliteCode, std::string description)
    : COMFault(faults::kGenericFailure, "SQLite", std::move(description)),
      m_sqliteCode(sqliteCode) {}

SqliteFault::Kind SqliteFault::kind() const noexcept {
    switch (primaryCode()) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Kind::Busy;
        case SQLITE_FULL:
            return Kind::Full;
        case SQLITE_READONLY:
            return Kind::ReadOnly;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return Kind::Corrupt;
        default:
            return Kind::Other;
    }
}

SchemaStep sqlScript(std::string_view sql) {
    return [script = std::string(sql)](SqliteDatabase& db) { db.execute(script); };
}

void SqliteDatabase::Closer::operator()(sqlite3* db) const noexcept {
    sqlite3_close_v2(db);
}

SqliteDatabase::SqliteDatabase(std::string path, const Schema& schema,
                               std::chrono::milliseconds busyTimeout)
    : m_path(std::move(path)) {
    sqlite3* db = nullptr;
    const int status =
        sqlite3_open_v2(m_path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    m_db.reset(db);
    if (status != SQLITE_OK) {
        std::string what = db ? sqlite3_errmsg(db) : sqlite3_errstr(status);
        if (const std::string reason = openFailureReason(m_path); !reason.empty()) {
            what = reason + " (" + what + ")";
        }
        throw SqliteFault(status, "cannot open the database " + m_path + ": " + what);
    }
    sqlite3_extended_result_codes(db, 1);
    check(sqlite3_busy_timeout(db, static_cast<int>(busyTimeout.count())));
    execute("PRAGMA foreign_keys = ON");
    setUp(schema, busyTimeout);
}

SqliteDatabase::~SqliteDatabase() = default;
SqliteDatabase::SqliteDatabase(SqliteDatabase&&) noexcept = default;
SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&&) noexcept = default;

void SqliteDatabase::check(int status) const {
    if (!succeeded(status)) {
        throw SqliteFault(status, m_db ? sqlite3_errmsg(m_db.get()) : sqlite3_errstr(status));
    }
}

void SqliteDatabase::execute(std::string_view sql) {
    // sqlite3_exec needs a terminated string.
    check(sqlite3_exec(m_db.get(), std::string(sql).c_str(), nullptr, nullptr, nullptr));
}

std::int64_t SqliteDatabase::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(m_db.get());
}

int SqliteDatabase::changes() const {
    return sqlite3_changes(m_db.get());
}

std::int64_t SqliteDatabase::userVersion() {
    Statement select(*this, "PRAGMA user_version");
    return select.step() ? select.integer(0) : 0;
}

// Every program opens its databases at every start, so this is reads only.
bool SqliteDatabase::isUpToDate(const Schema& schema) {
    if (userVersion() < static_cast<std::int64_t>(schema.migrations.size())) {
        return false;
    }
    if (schema.seeds.empty()) {
        return true;
    }
    Statement table(*this,
                    "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'applied_seeds'");
    if (!table.step()) {
        return false;
    }
    Statement recorded(*this, "SELECT 1 FROM applied_seeds WHERE name = ?1");
    for (const Seed& seed : schema.seeds) {
        recorded.reset();
        if (!recorded.bind(1, seed.name).step()) {
            return false;
        }
    }
    return true;
}

// WAL lets readers go on while one process writes; the mode is kept in the file, so only the
// first opening changes it. The change needs the file to itself, and while another process is
// opening a new database at the same moment SQLite reports SQLITE_BUSY at once rather than
// calling the busy handler, so the change is retried here for as long as a writer would wait.
void SqliteDatabase::enableWal(std::chrono::milliseconds busyTimeout) {
    const auto deadline = std::chrono::steady_clock::now() + busyTimeout;
    for (;;) {
        const int status =
            sqlite3_exec(m_db.get(), "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        if ((status & 0xFF) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) {
            check(status);
            return;
        }
        std::this_thread::sleep_for(10ms);
    }
}

void SqliteDatabase::setUp(const Schema& schema, std::chrono::milliseconds busyTimeout) {
    if (isUpToDate(schema)) {
        return;
    }
    enableWal(busyTimeout);
    // The version is read again inside the write transaction: another process may have set the
    // database up since the check above, and then there is nothing left to do here.
    Transaction transaction(*this, TransactionKind::Write);
    const std::int64_t version = userVersion();
    const auto target = static_cast<std::int64_t>(schema.migrations.size());
    // A database of a newer program keeps its version; its schema only ever grew.
    for (std::int64_t step = version; step < target; ++step) {
        schema.migrations[static_cast<std::size_t>(step)](*this);
    }
    if (version < target) {
        execute("PRAGMA user_version = " + std::to_string(target));
    }
    if (!schema.seeds.empty()) {
        execute("CREATE TABLE IF NOT EXISTS applied_seeds (name TEXT PRIMARY KEY)");
        Statement recorded(*this, "SELECT 1 FROM applied_seeds WHERE name = ?1");
        Statement record(*this, "INSERT INTO applied_seeds (name) VALUES (?1)");
        for (const Seed& seed : schema.seeds) {
            recorded.reset();
            if (recorded.bind(1, seed.name).step()) {
                continue;
            }
            seed.apply(*this);
            record.reset();
            record.bind(1, seed.name).step();
        }
    }
    transaction.commit();
}

Statement::Statement(SqliteDatabase& db, std::string_view sql) : m_db(db) {
    m_db.check(sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()),
                                  &m_statement, nullptr));
}

Statement::~Statement() {
    sqlite3_finalize(m_statement);
}

Statement& Statement::bind(int index, std::int64_t number) {
    m_db.check(sqlite3_bind_int64(m_statement, index, number));
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // A null pointer would bind NULL, so an empty text is bound from a literal.
    m_db.check(sqlite3_bind_text(m_statement, index, text.empty() ? "" : text.data(),
                                 static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind(int index, std::span<const std::uint8_t> bytes) {
    m_db.check(bytes.empty() ? sqlite3_bind_zeroblob(m_statement, index, 0)
                             : sqlite3_bind_blob(m_statement, index, bytes.data(),
                                                 static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindNull(int index) {
    m_db.check(sqlite3_bind_null(m_statement, index));
    return *this;
}

bool Statement::step() {
    const int status = sqlite3_step(m_statement);
    m_db.check(status);
    return status == SQLITE_ROW;
}

void Statement::reset() {
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

std::string Statement::text(int column) const {
    const auto* text = sqlite3_column_text(m_statement, column);
    const int size = sqlite3_column_bytes(m_statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
}

std::vector<std::uint8_t> Statement::bytes(int column) const {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    return data ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>();
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

Transaction::Transaction(SqliteDatabase& db, TransactionKind kind) : m_db(db) {
    assert(sqlite3_get_autocommit(db.handle()) && "transactions do not nest");
    m_db.execute(kind == TransactionKind::Write ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
    // A failed statement may have ended the transaction already; then this fails harmlessly.
    if (!m_committed) {
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Transaction::commit() {
    m_db.execute("COMMIT");
    m_committed = true;
}

}  // namespace bravik::platform
