// settings_store.cpp - the settings store on SQLite: keys as rows of a tree, values as typed blobs.
#include "platform/settings_store.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/faults.h"
#include "common/locale.h"
#include "platform/data_folders.h"
#include "platform/user_folders.h"

namespace bravik::platform {
namespace {

using settings::Hive;
using settings::Value;

// The tables of the store, one migration per version. The hives are the two rows without a
// parent; their ids are fixed.
constexpr std::string_view kCreateTables = R"sql(
CREATE TABLE keys (
    id INTEGER PRIMARY KEY,
    parent INTEGER REFERENCES keys(id),
    name TEXT NOT NULL,
    folded TEXT NOT NULL
);
CREATE UNIQUE INDEX keys_by_name ON keys(parent, folded);
CREATE TABLE key_values (
    key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    PRIMARY KEY (key, folded)
);
INSERT INTO keys (id, parent, name, folded) VALUES
    (1, NULL, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine'),
    (2, NULL, 'HKEY_CURRENT_USER', 'hkey_current_user');
)sql";

using KeyId = std::int64_t;

// The ids are those of the two rows that kCreateTables inserts, so a path walk starts from a known
// row and never looks a hive up by name.
KeyId hiveId(Hive hive) {
    return hive == Hive::LocalMachine ? 1 : 2;
}

// The components of a key path; an empty path is the hive itself.
std::vector<std::string_view> components(std::string_view key) {
    // The parts are views into the caller's key, so its characters must outlive the result.
    // "ControlPanel\Home" has its separator at 12: the first part is the 12 characters before it,
    // 13 are removed, and "Home" is the last part.
    std::vector<std::string_view> parts;
    while (!key.empty()) {
        const auto separator = key.find('\\');
        const auto part = key.substr(0, separator);
        // An empty part means a leading or doubled separator. A trailing one needs its own test:
        // removing it would leave key empty, and the loop would end as if the path were well
        // formed.
        if (part.empty() || separator == key.size() - 1) {
            throw faults::W32Fault::fromSystemError(EINVAL);
        }
        parts.push_back(part);
        key.remove_prefix(separator == std::string_view::npos ? key.size() : separator + 1);
    }
    return parts;
}

// Walks down one level per component, each id found being the parent of the next lookup; an empty
// path runs no query and gives the hive's id. The levels are separate SELECTs, so callers hold a
// transaction to see them all in one state.
std::optional<KeyId> findKey(SqliteDatabase& db, Hive hive, std::string_view key) {
    KeyId id = hiveId(hive);
    Statement select(db, "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2");
    for (const auto part : components(key)) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset; the id
        // of the last row was copied out before this.
        select.reset();
        if (!select.bind(1, id).bind(2, locale::foldCase(part)).step()) {
            return std::nullopt;
        }
        id = select.integer(0);
    }
    return id;
}

// For operations that must not create the key: a missing level anywhere in the path becomes
// ENOENT.
KeyId existingKey(SqliteDatabase& db, Hive hive, std::string_view key) {
    const auto id = findKey(db, hive, key);
    if (!id) {
        throw faults::W32Fault::fromSystemError(ENOENT);
    }
    return *id;
}

// Inside a write transaction.
KeyId createKeyPath(SqliteDatabase& db, Hive hive, std::string_view key) {
    KeyId id = hiveId(hive);
    Statement select(db, "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2");
    Statement insert(db, "INSERT INTO keys (parent, name, folded) VALUES (?1, ?2, ?3)");
    // The whole path is split before the first pass, so a malformed one throws EINVAL before
    // anything is inserted.
    for (const auto part : components(key)) {
        const std::string folded = locale::foldCase(part);
        select.reset();
        if (select.bind(1, id).bind(2, folded).step()) {
            // A key that exists in another spelling is taken as it is, and its stored name does
            // not change.
            id = select.integer(0);
        } else {
            insert.reset();
            insert.bind(1, id).bind(2, part).bind(3, folded).step();
            // keys.id is the table's row id, so this is the new key's id and the parent of the
            // next component. It must be read before another insert.
            id = db.lastInsertRowId();
        }
    }
    return id;
}

// Gives nothing for a missing value and leaves it to the caller whether that is a fault: value()
// throws, while update() hands it on to its change.
std::optional<Value> findValue(SqliteDatabase& db, KeyId key, std::string_view name) {
    Statement select(db, "SELECT type, data FROM key_values WHERE key = ?1 AND folded = ?2");
    if (!select.bind(1, key).bind(2, locale::foldCase(name)).step()) {
        return std::nullopt;
    }
    return Value{static_cast<std::uint32_t>(select.integer(0)), select.bytes(1)};
}

// What storeValue does when the key already has a value of that folded name: programs' writes
// replace it, seeds leave it alone.
enum class Existing { Replace, Keep };

void storeValue(SqliteDatabase& db, KeyId key, std::string_view name, const Value& value,
                Existing existing) {
    // Both forms rely on the primary key (key, folded). The update sets only type and data, so
    // writing "SCHEME" over "Scheme" changes the value but keeps the name "Scheme".
    Statement insert(db, existing == Existing::Replace
                             ? "INSERT INTO key_values (key, name, folded, type, data) "
                               "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (key, folded) "
                               "DO UPDATE SET type = excluded.type, data = excluded.data"
                             : "INSERT INTO key_values (key, name, folded, type, data) "
                               "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT DO NOTHING");
    insert.bind(1, key)
        .bind(2, name)
        .bind(3, locale::foldCase(name))
        .bind(4, static_cast<std::int64_t>(value.type))
        .bind(5, value.data)
        .step();
}

// A value the device has out of the box.
Seed seedValue(std::string name, Hive hive, std::string_view key, std::string_view valueName,
               Value value) {
    // The closure copies the views key and valueName, not their characters, so these must outlive
    // the schema, as string literals do.
    return {std::move(name), [=](SqliteDatabase& db) {
                // Seeds run inside the write transaction of SqliteDatabase::setUp, which
                // createKeyPath needs; opening another here would nest transactions.
                storeValue(db, createKeyPath(db, hive, key), valueName, value, Existing::Keep);
            }};
}

// The device's home-screen scheme: one of the shipped schemes, wherever this program finds them
// when the store is created (the schema is built once, the seed runs later). When no schemes
// folder is found nothing is written, and the programs draw in the system colours.
Seed homeSchemeSeed() {
    return {"home-scheme", [](SqliteDatabase& db) {
                const auto folder = findSchemesFolder();
                // Returning normally counts as applied: setUp records the seed's name even when
                // nothing was written, so it is not tried again on a later start.
                if (!folder) {
                    return;
                }
                const ShippedScheme scheme = shippedScheme(*folder, kDefaultSchemeName);
                const KeyId key = createKeyPath(db, Hive::CurrentUser, "ControlPanel\\Home");
                // Keep is decided value by value, so one that is already there stays while the
                // missing ones are added.
                storeValue(db, key, "Scheme", Value::string(scheme.home), Existing::Keep);
                storeValue(db, key, "ColorScheme", Value::string(scheme.colors), Existing::Keep);
                storeValue(db, key, "BgImage", Value::string(scheme.picture), Existing::Keep);
            }};
}

const Schema& schema() {
    // A migration's position is its version, so one entry gives user_version 1, and changes to the
    // tables go in as further entries at the end. Migrations are also replayed on an empty
    // in-memory database to check a file's layout, so they may rely only on the ones before them.
    // A seed is known by its name: under a new name it would run again.
    static const Schema kSchema = {
        .migrations = {sqlScript(kCreateTables)},
        .seeds =
            {
                seedValue(
                    "clock-sound", Hive::CurrentUser, "ControlPanel\\Sounds\\Clock", "Sound",
                    Value::string("/usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga")),
                homeSchemeSeed(),
            },
    };
    return kSchema;
}

}  // namespace

SettingsStore::SettingsStore(std::string path) : m_db(std::move(path), schema()) {}

SettingsStore::~SettingsStore() = default;
SettingsStore::SettingsStore(SettingsStore&&) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&&) noexcept = default;

std::string SettingsStore::defaultPath() {
    // Only asks for the folder without creating it; openDefault() does that.
    const std::string config = configFolder();
    if (config.empty()) {
        throw faults::W32Fault::fromSystemError(ENOENT);
    }
    return config + "/bravik/registry.db";
}

void SettingsStore::createKey(Hive hive, std::string_view key) {
    Transaction transaction(m_db, TransactionKind::Write);
    createKeyPath(m_db, hive, key);
    transaction.commit();
}

// The read transaction is never committed; its destructor ends it. A malformed path throws EINVAL
// rather than giving false.
bool SettingsStore::keyExists(Hive hive, std::string_view key) const {
    Transaction transaction(m_db, TransactionKind::Read);
    return findKey(m_db, hive, key).has_value();
}

void SettingsStore::deleteKey(Hive hive, std::string_view key) {
    // Checked before the write lock is taken. Without it an empty path would resolve to the hive's
    // own row, and the delete below would remove that row with everything under it.
    if (components(key).empty()) {
        throw faults::W32Fault::fromSystemError(EACCES);
    }
    Transaction transaction(m_db, TransactionKind::Write);
    // With key 5 holding 7, and 7 holding 9, the recursion collects 5, 7 and 9 from this id.
    const KeyId id = existingKey(m_db, hive, key);
    // The whole subtree goes in one statement, so the parent references are never left
    // dangling; the values follow their keys through ON DELETE CASCADE.
    Statement(m_db,
              "WITH RECURSIVE tree (id) AS (SELECT ?1 UNION ALL "
              "SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id) "
              "DELETE FROM keys WHERE id IN tree")
        .bind(1, id)
        .step();
    transaction.commit();
}

std::vector<std::string> SettingsStore::subkeys(Hive hive, std::string_view key) const {
    Transaction transaction(m_db, TransactionKind::Read);
    Statement select(m_db, "SELECT name FROM keys WHERE parent = ?1 ORDER BY folded, name");
    // A missing key throws ENOENT here, so an empty result means a key without subkeys.
    select.bind(1, existingKey(m_db, hive, key));
    std::vector<std::string> names;
    while (select.step()) {
        names.push_back(select.text(0));
    }
    return names;
}

Value SettingsStore::value(Hive hive, std::string_view key, std::string_view name) const {
    Transaction transaction(m_db, TransactionKind::Read);
    // A missing key and a missing value both end in ENOENT, so callers cannot tell them apart by
    // the code.
    auto value = findValue(m_db, existingKey(m_db, hive, key), name);
    if (!value) {
        throw faults::W32Fault::fromSystemError(ENOENT);
    }
    return std::move(*value);
}

std::optional<Value> SettingsStore::read(Hive hive, std::string_view key,
                                         std::string_view name) const {
    // Any Fault becomes nothing, including EINVAL for a malformed path; exceptions of other kinds
    // still pass through.
    try {
        return value(hive, key, name);
    } catch (const faults::Fault&) {
        return std::nullopt;
    }
}

void SettingsStore::write(Hive hive, std::string_view key, std::string_view name,
                          const Value& value) {
    Transaction transaction(m_db, TransactionKind::Write);
    // Key path and value share one transaction, so a failed write leaves no empty keys behind.
    storeValue(m_db, createKeyPath(m_db, hive, key), name, value, Existing::Replace);
    transaction.commit();
}

void SettingsStore::deleteValue(Hive hive, std::string_view key, std::string_view name) {
    Transaction transaction(m_db, TransactionKind::Write);
    Statement(m_db, "DELETE FROM key_values WHERE key = ?1 AND folded = ?2")
        .bind(1, existingKey(m_db, hive, key))
        .bind(2, locale::foldCase(name))
        .step();
    // Counts the rows of the DELETE just run, so no other statement may come between. Zero means
    // the key exists but the value does not; the throw leaves the transaction to roll back.
    if (m_db.changes() == 0) {
        throw faults::W32Fault::fromSystemError(ENOENT);
    }
    transaction.commit();
}

std::vector<NamedValue> SettingsStore::values(Hive hive, std::string_view key) const {
    Transaction transaction(m_db, TransactionKind::Read);
    Statement select(m_db,
                     "SELECT name, type, data FROM key_values WHERE key = ?1 "
                     "ORDER BY folded, name");
    // As in subkeys(), a missing key is ENOENT and a key without values gives an empty list.
    select.bind(1, existingKey(m_db, hive, key));
    std::vector<NamedValue> result;
    while (select.step()) {
        result.push_back({select.text(0),
                          Value{static_cast<std::uint32_t>(select.integer(1)), select.bytes(2)}});
    }
    return result;
}

Value SettingsStore::update(Hive hive, std::string_view key, std::string_view name,
                            const Change& change) {
    Transaction transaction(m_db, TransactionKind::Write);
    // The key is created first, so change is called even when the key was missing. If change
    // throws, the rollback removes the new keys too.
    const KeyId id = createKeyPath(m_db, hive, key);
    // change runs while the write lock is held: other writers wait for it, so it should be quick,
    // and it must not call this store's operations, since transactions do not nest.
    Value value = change(findValue(m_db, id, name));
    storeValue(m_db, id, name, value, Existing::Replace);
    transaction.commit();
    return value;
}

SettingsStore SettingsStore::openDefault() {
    const std::string path = defaultPath();
    // Must come before create_directory below, which makes a single level and fails when the
    // parent is missing.
    configFolder(Create::IfMissing);
    // The store holds the user's settings: its folder is the user's alone.
    const std::string folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    // True only when the folder was made just now. One that already exists gives false without an
    // error and keeps its permissions.
    if (std::filesystem::create_directory(folder, error)) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    }
    // Covers both calls: error holds the result of permissions when the folder is new, else that
    // of create_directory.
    if (error) {
        throw faults::W32Fault::fromSystemError(error.value());
    }
    return SettingsStore(path);
}

}  // namespace bravik::platform
