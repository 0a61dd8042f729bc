// settings_store.cpp - the settings store on SQLite: keys as rows of a tree, values as typed blobs.
#include "platform/settings_store.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>
#include <system_error>
#include <thread>

#include "common/faults.h"
#include "common/locale.h"
#include "platform/user_folders.h"

namespace bravik::platform {
namespace {

using settings::Hive;
using settings::Value;
using namespace std::chrono_literals;

// A writer waits this long for another process's transaction before giving up.
constexpr std::chrono::milliseconds kBusyTimeout = 5s;

// A value the device has out of the box. A store applies each seed (all entries of one name)
// once and records its name, so a value the user deleted does not come back, and a later version
// can add a seed to existing stores by adding an entry here. A seed never replaces a value that
// is already there.
struct Seed {
    std::string_view name;
    Hive hive;
    std::string_view key;
    std::string_view valueName;
    Value value;
};

const std::vector<Seed>& seeds() {
    static const std::vector<Seed> kSeeds = {
        {"clock-sound", Hive::CurrentUser, "ControlPanel\\Sounds\\Clock", "Sound",
         Value::string("/usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga")},
    };
    return kSeeds;
}

// The hives are the two rows without a parent; their ids are fixed.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys (
    id INTEGER PRIMARY KEY,
    parent INTEGER REFERENCES keys(id),
    name TEXT NOT NULL,
    folded TEXT NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS keys_by_name ON keys(parent, folded);
CREATE TABLE IF NOT EXISTS key_values (
    key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    PRIMARY KEY (key, folded)
);
CREATE TABLE IF NOT EXISTS applied_seeds (name TEXT PRIMARY KEY);
INSERT OR IGNORE INTO keys (id, parent, name, folded) VALUES
    (1, NULL, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine'),
    (2, NULL, 'HKEY_CURRENT_USER', 'hkey_current_user');
)sql";

using KeyId = sqlite3_int64;

KeyId hiveId(Hive hive) {
    return hive == Hive::LocalMachine ? 1 : 2;
}

[[noreturn]] void throwSystemError(int error) {
    throw faults::W32Fault::fromSystemError(error);
}

void check(int status, sqlite3* db) {
    if (status == SQLITE_OK || status == SQLITE_ROW || status == SQLITE_DONE) {
        return;
    }
    throw faults::COMFault(faults::kGenericFailure, "SQLite",
                           db ? sqlite3_errmsg(db) : sqlite3_errstr(status));
}

void execute(sqlite3* db, const char* sql) {
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db);
}

// WAL lets readers go on while one process writes; the mode is kept in the file, so only the
// first opening changes it. The change needs the file to itself, and while another process is
// opening a new store at the same moment SQLite reports SQLITE_BUSY at once rather than calling
// the busy handler, so the change is retried here for as long as a writer would wait.
void enableWal(sqlite3* db) {
    const auto deadline = std::chrono::steady_clock::now() + kBusyTimeout;
    for (;;) {
        const int status = sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        if (status != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) {
            check(status, db);
            return;
        }
        std::this_thread::sleep_for(10ms);
    }
}

// One prepared statement, finalised when it goes out of scope. Parameters are numbered from 1,
// columns from 0, as SQLite numbers them.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql) : m_db(db) {
        check(
            sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_statement, nullptr),
            db);
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, sqlite3_int64 number) {
        check(sqlite3_bind_int64(m_statement, index, number), m_db);
        return *this;
    }
    // A null pointer would bind NULL, so an empty text is bound from a literal.
    Statement& bind(int index, std::string_view text) {
        check(sqlite3_bind_text(m_statement, index, text.empty() ? "" : text.data(),
                                static_cast<int>(text.size()), SQLITE_TRANSIENT),
              m_db);
        return *this;
    }
    Statement& bind(int index, const std::vector<std::uint8_t>& bytes) {
        check(bytes.empty() ? sqlite3_bind_zeroblob(m_statement, index, 0)
                            : sqlite3_bind_blob(m_statement, index, bytes.data(),
                                                static_cast<int>(bytes.size()), SQLITE_TRANSIENT),
              m_db);
        return *this;
    }

    // True while there is a row to read.
    bool step() {
        const int status = sqlite3_step(m_statement);
        check(status, m_db);
        return status == SQLITE_ROW;
    }
    void reset() {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }

    sqlite3_int64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    std::string text(int column) const {
        const auto* text = sqlite3_column_text(m_statement, column);
        const int size = sqlite3_column_bytes(m_statement, column);
        return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size))
                    : std::string();
    }
    std::vector<std::uint8_t> bytes(int column) const {
        const auto* data =
            static_cast<const std::uint8_t*>(sqlite3_column_blob(m_statement, column));
        const int size = sqlite3_column_bytes(m_statement, column);
        return data ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>();
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

enum class Access { Read, Write };

// A transaction rolled back unless committed. A write transaction takes the write lock at once
// (BEGIN IMMEDIATE): a deferred one that reads first and writes later could find another
// writer's commit in between and fail with SQLITE_BUSY instead of waiting.
class Transaction {
public:
    Transaction(sqlite3* db, Access access) : m_db(db) {
        execute(db, access == Access::Write ? "BEGIN IMMEDIATE" : "BEGIN");
    }
    ~Transaction() {
        if (!m_committed) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit() {
        execute(m_db, "COMMIT");
        m_committed = true;
    }

private:
    sqlite3* m_db;
    bool m_committed = false;
};

// The components of a key path; an empty path is the hive itself.
std::vector<std::string_view> components(std::string_view key) {
    std::vector<std::string_view> parts;
    while (!key.empty()) {
        const auto separator = key.find('\\');
        const auto part = key.substr(0, separator);
        if (part.empty() || separator == key.size() - 1) {
            throwSystemError(EINVAL);
        }
        parts.push_back(part);
        key.remove_prefix(separator == std::string_view::npos ? key.size() : separator + 1);
    }
    return parts;
}

std::optional<KeyId> findKey(sqlite3* db, Hive hive, std::string_view key) {
    KeyId id = hiveId(hive);
    Statement select(db, "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2");
    for (const auto part : components(key)) {
        select.reset();
        if (!select.bind(1, id).bind(2, locale::foldCase(part)).step()) {
            return std::nullopt;
        }
        id = select.integer(0);
    }
    return id;
}

KeyId existingKey(sqlite3* db, Hive hive, std::string_view key) {
    const auto id = findKey(db, hive, key);
    if (!id) {
        throwSystemError(ENOENT);
    }
    return *id;
}

// Inside a write transaction.
KeyId createKeyPath(sqlite3* db, Hive hive, std::string_view key) {
    KeyId id = hiveId(hive);
    Statement select(db, "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2");
    Statement insert(db, "INSERT INTO keys (parent, name, folded) VALUES (?1, ?2, ?3)");
    for (const auto part : components(key)) {
        const std::string folded = locale::foldCase(part);
        select.reset();
        if (select.bind(1, id).bind(2, folded).step()) {
            id = select.integer(0);
        } else {
            insert.reset();
            insert.bind(1, id).bind(2, part).bind(3, folded).step();
            id = sqlite3_last_insert_rowid(db);
        }
    }
    return id;
}

std::optional<Value> findValue(sqlite3* db, KeyId key, std::string_view name) {
    Statement select(db, "SELECT type, data FROM key_values WHERE key = ?1 AND folded = ?2");
    if (!select.bind(1, key).bind(2, locale::foldCase(name)).step()) {
        return std::nullopt;
    }
    return Value{static_cast<std::uint32_t>(select.integer(0)), select.bytes(1)};
}

enum class Existing { Replace, Keep };

void storeValue(sqlite3* db, KeyId key, std::string_view name, const Value& value,
                Existing existing) {
    Statement insert(db, existing == Existing::Replace
                             ? "INSERT INTO key_values (key, name, folded, type, data) "
                               "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (key, folded) "
                               "DO UPDATE SET type = excluded.type, data = excluded.data"
                             : "INSERT INTO key_values (key, name, folded, type, data) "
                               "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT DO NOTHING");
    insert.bind(1, key)
        .bind(2, name)
        .bind(3, locale::foldCase(name))
        .bind(4, static_cast<sqlite3_int64>(value.type))
        .bind(5, value.data)
        .step();
}

// Inside the transaction that creates the schema, so that two processes creating the store at
// once apply each seed once.
sqlite3_int64 userVersionOf(sqlite3* db) {
    Statement select(db, "PRAGMA user_version");
    return select.step() ? select.integer(0) : 0;
}

void applySeeds(sqlite3* db) {
    Statement recorded(db, "SELECT 1 FROM applied_seeds WHERE name = ?1");
    std::set<std::string_view> pending;
    for (const Seed& seed : seeds()) {
        recorded.reset();
        if (!recorded.bind(1, seed.name).step()) {
            pending.insert(seed.name);
        }
    }
    for (const Seed& seed : seeds()) {
        if (pending.contains(seed.name)) {
            storeValue(db, createKeyPath(db, seed.hive, seed.key), seed.valueName, seed.value,
                       Existing::Keep);
        }
    }
    Statement record(db, "INSERT INTO applied_seeds (name) VALUES (?1)");
    for (const auto name : pending) {
        record.reset();
        record.bind(1, name).step();
    }
}

}  // namespace

void SettingsStore::Closer::operator()(sqlite3* db) const noexcept {
    sqlite3_close_v2(db);
}

SettingsStore::SettingsStore(std::string path) : m_path(std::move(path)) {
    initialise();
}

SettingsStore::~SettingsStore() = default;
SettingsStore::SettingsStore(SettingsStore&&) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&&) noexcept = default;

void SettingsStore::initialise() {
    sqlite3* db = nullptr;
    const int status =
        sqlite3_open_v2(m_path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    m_db.reset(db);
    check(status, db);
    check(sqlite3_busy_timeout(db, static_cast<int>(kBusyTimeout.count())), db);
    execute(db, "PRAGMA foreign_keys = ON");
    // Every program opens the store at every start, so an up-to-date store is recognised by a
    // read alone: user_version counts the seeds applied, and the list of seeds only grows.
    const auto seedCount = static_cast<sqlite3_int64>(seeds().size());
    if (userVersionOf(db) >= seedCount) {
        return;
    }
    enableWal(db);
    Transaction transaction(db, Access::Write);
    execute(db, kSchema);
    applySeeds(db);
    execute(db, ("PRAGMA user_version = " + std::to_string(seedCount)).c_str());
    transaction.commit();
}

std::string SettingsStore::defaultPath() {
    const std::string config = configFolder();
    if (config.empty()) {
        throwSystemError(ENOENT);
    }
    return config + "/bravik/registry.db";
}

void SettingsStore::createKey(Hive hive, std::string_view key) {
    Transaction transaction(m_db.get(), Access::Write);
    createKeyPath(m_db.get(), hive, key);
    transaction.commit();
}

bool SettingsStore::keyExists(Hive hive, std::string_view key) const {
    Transaction transaction(m_db.get(), Access::Read);
    return findKey(m_db.get(), hive, key).has_value();
}

void SettingsStore::deleteKey(Hive hive, std::string_view key) {
    if (components(key).empty()) {
        throwSystemError(EACCES);
    }
    Transaction transaction(m_db.get(), Access::Write);
    const KeyId id = existingKey(m_db.get(), hive, key);
    // The whole subtree goes in one statement, so the parent references are never left
    // dangling; the values follow their keys through ON DELETE CASCADE.
    Statement(m_db.get(),
              "WITH RECURSIVE tree (id) AS (SELECT ?1 UNION ALL "
              "SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id) "
              "DELETE FROM keys WHERE id IN tree")
        .bind(1, id)
        .step();
    transaction.commit();
}

std::vector<std::string> SettingsStore::subkeys(Hive hive, std::string_view key) const {
    Transaction transaction(m_db.get(), Access::Read);
    Statement select(m_db.get(), "SELECT name FROM keys WHERE parent = ?1 ORDER BY folded, name");
    select.bind(1, existingKey(m_db.get(), hive, key));
    std::vector<std::string> names;
    while (select.step()) {
        names.push_back(select.text(0));
    }
    return names;
}

Value SettingsStore::value(Hive hive, std::string_view key, std::string_view name) const {
    Transaction transaction(m_db.get(), Access::Read);
    auto value = findValue(m_db.get(), existingKey(m_db.get(), hive, key), name);
    if (!value) {
        throwSystemError(ENOENT);
    }
    return std::move(*value);
}

std::optional<Value> SettingsStore::read(Hive hive, std::string_view key,
                                         std::string_view name) const {
    try {
        return value(hive, key, name);
    } catch (const faults::Fault&) {
        return std::nullopt;
    }
}

void SettingsStore::write(Hive hive, std::string_view key, std::string_view name,
                          const Value& value) {
    Transaction transaction(m_db.get(), Access::Write);
    storeValue(m_db.get(), createKeyPath(m_db.get(), hive, key), name, value, Existing::Replace);
    transaction.commit();
}

void SettingsStore::deleteValue(Hive hive, std::string_view key, std::string_view name) {
    Transaction transaction(m_db.get(), Access::Write);
    Statement(m_db.get(), "DELETE FROM key_values WHERE key = ?1 AND folded = ?2")
        .bind(1, existingKey(m_db.get(), hive, key))
        .bind(2, locale::foldCase(name))
        .step();
    if (sqlite3_changes(m_db.get()) == 0) {
        throwSystemError(ENOENT);
    }
    transaction.commit();
}

std::vector<NamedValue> SettingsStore::values(Hive hive, std::string_view key) const {
    Transaction transaction(m_db.get(), Access::Read);
    Statement select(m_db.get(),
                     "SELECT name, type, data FROM key_values WHERE key = ?1 "
                     "ORDER BY folded, name");
    select.bind(1, existingKey(m_db.get(), hive, key));
    std::vector<NamedValue> result;
    while (select.step()) {
        result.push_back({select.text(0),
                          Value{static_cast<std::uint32_t>(select.integer(1)), select.bytes(2)}});
    }
    return result;
}

Value SettingsStore::update(Hive hive, std::string_view key, std::string_view name,
                            const Change& change) {
    Transaction transaction(m_db.get(), Access::Write);
    const KeyId id = createKeyPath(m_db.get(), hive, key);
    Value value = change(findValue(m_db.get(), id, name));
    storeValue(m_db.get(), id, name, value, Existing::Replace);
    transaction.commit();
    return value;
}

SettingsStore SettingsStore::openDefault() {
    const std::string path = defaultPath();
    configFolder(Create::IfMissing);
    // The store holds the user's settings: its folder is the user's alone.
    const std::string folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    if (std::filesystem::create_directory(folder, error)) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    }
    if (error) {
        throwSystemError(error.value());
    }
    return SettingsStore(path);
}

}  // namespace bravik::platform
