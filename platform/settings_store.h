// settings_store.h - the settings store: two hives of keys with typed values, in one SQLite file
// shared by every Bravik program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings.h"
#include "platform/sqlite_database.h"

namespace bravik::platform {

// A value with its name as it was first written.
struct NamedValue {
    std::string name;
    settings::Value value;

    friend bool operator==(const NamedValue&, const NamedValue&) = default;
};

// The settings store. Keys form a tree below each hive; a key path names one key per component,
// separated by "\" ("Software\Lumgate\Bravik"; "" is the hive itself). Key and value names are
// compared under Unicode case folding and keep the spelling they were created with.
//
// Several processes may use one store at once: every change is one write transaction, and a
// writer waits for another (up to a few seconds) rather than failing. One object belongs to one
// thread, as every Bravik program is single-threaded.
//
// Failures are faults: a missing key or value is W32Fault for ENOENT (0x80070002), an empty
// component in a key path W32Fault for EINVAL, a failure of SQLite a COMFault with source
// "SQLite" and SQLite's message (a SqliteFault, which keeps SQLite's result code).
class SettingsStore : public settings::Reader {
public:
    // Opens the store at path, creating and seeding it when it is new. The folder must exist.
    explicit SettingsStore(std::string path);
    ~SettingsStore() override;
    SettingsStore(SettingsStore&&) noexcept;
    SettingsStore& operator=(SettingsStore&&) noexcept;

    // configFolder() + "/bravik/registry.db".
    static std::string defaultPath();
    // The user's store at defaultPath(), creating its folders first (the bravik folder with
    // mode 0700). Each program's main opens it once and hands it to what needs it.
    static SettingsStore openDefault();

    const std::string& path() const { return m_db.path(); }

    // Creates the key and whichever of its parents are missing; an existing key is left as is.
    void createKey(settings::Hive hive, std::string_view key);
    bool keyExists(settings::Hive hive, std::string_view key) const;
    // Deletes the key with all its subkeys and values. A hive itself cannot be deleted (EACCES).
    void deleteKey(settings::Hive hive, std::string_view key);
    // The names of the key's subkeys, in case-insensitive order.
    std::vector<std::string> subkeys(settings::Hive hive, std::string_view key) const;

    // The value; throws W32Fault (ENOENT) when the key or the value is missing.
    settings::Value value(settings::Hive hive, std::string_view key, std::string_view name) const;
    // The value, or nothing when it is missing or the store cannot be read.
    std::optional<settings::Value> read(settings::Hive hive, std::string_view key,
                                        std::string_view name) const override;
    // Writes the value, creating the key path as needed. A value of the same name in another
    // spelling is replaced and keeps its first spelling.
    void write(settings::Hive hive, std::string_view key, std::string_view name,
               const settings::Value& value);
    void deleteValue(settings::Hive hive, std::string_view key, std::string_view name);
    // The key's values, in case-insensitive order of their names.
    std::vector<NamedValue> values(settings::Hive hive, std::string_view key) const;

    // Read-modify-write in one write transaction, so no other process's change falls between
    // the read and the write: change gets the current value (nothing when missing) and returns
    // the value to store, which is also returned.
    using Change = std::function<settings::Value(const std::optional<settings::Value>&)>;
    settings::Value update(settings::Hive hive, std::string_view key, std::string_view name,
                           const Change& change);

private:
    // Reading prepares statements on the connection, so the const operations use it too.
    mutable SqliteDatabase m_db;
};

}  // namespace bravik::platform
