// damaged_store_test.cpp - the stores when their file is damaged, made by something else, or in a
// folder that cannot be written.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/faults.h"
#include "platform/error_log.h"
#include "platform/notification_store.h"
#include "platform/settings_store.h"
#include "platform/sqlite_database.h"
#include "platform/tests/child_processes.h"
#include "testsupport/temp_home.h"

namespace bravik {
namespace {

using platform::SqliteFault;
using settings::Hive;

// Gives the file's bytes unchanged; a file that cannot be opened gives an empty string.
std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the caller's next step.
void overwrite(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// One of the stores, with one item of data to tell a store that kept its data from a new one.
struct Store {
    // Goes into the file names the tests build; the read-only test counts on the first store being
    // called "settings".
    const char* name;
    std::function<void(const std::string& path)> addItem;
    // Opens the store; whether it holds the item.
    std::function<bool(const std::string& path)> holdsItem;
    // Tables with the store's names and other columns, at the store's first version.
    const char* foreignTables;
};

// The order matters: two tests take stores()[0] as the settings store.
const std::vector<Store>& stores() {
    static const std::vector<Store> kStores = {
        {"settings",
         [](const std::string& path) {
             platform::SettingsStore(path).write(Hive::LocalMachine, "Software\\Test", "v",
                                                 settings::Value::dword(7));
         },
         [](const std::string& path) {
             return platform::SettingsStore(path)
                 .read(Hive::LocalMachine, "Software\\Test", "v")
                 .has_value();
         },
         "CREATE TABLE keys (path TEXT PRIMARY KEY, value BLOB);"
         "CREATE TABLE key_values (key TEXT, data TEXT);"},
        {"notifications",
         [](const std::string& path) {
             platform::NotificationStore(path).addTime({2030, 1, 1, 8, 0, 0}, "/bin/true", "");
         },
         [](const std::string& path) { return !platform::NotificationStore(path).list().empty(); },
         "CREATE TABLE entries (handle INTEGER PRIMARY KEY, trigger INTEGER, start INTEGER);"
         "CREATE TABLE fired (handle INTEGER PRIMARY KEY);"},
        {"log",
         [](const std::string& path) { platform::ErrorLog::open(path).append(1, 0, "entry"); },
         [](const std::string& path) { return !platform::ErrorLog::readAll(path).empty(); },
         "CREATE TABLE entries (id INTEGER PRIMARY KEY, at TEXT, message TEXT);"},
    };
    return kStores;
}

// One way to spoil a store's file. apply also gets the store, because the foreign layout needs
// that store's table names; the other ways use just the path.
struct Damage {
    const char* name;
    std::function<void(const std::string& path, const Store& store)> apply;
};

const std::vector<Damage>& damages() {
    static const std::vector<Damage> kDamages = {
        {"truncated",
         [](const std::string& path, const Store&) {
             // Keeps the first half, so the file still begins like a database but lacks the pages
             // its header speaks of.
             ASSERT_EQ(truncate(path.c_str(), std::filesystem::file_size(path) / 2), 0);
         }},
        {"garbled header",
         [](const std::string& path, const Store&) {
             std::string bytes = contents(path);
             // The new text is 16 bytes long, the length of SQLite's own header string, so the
             // rest of the file keeps its place and its content.
             bytes.replace(0, 16, "not a database!!");
             overwrite(path, bytes);
         }},
        {"garbage",
         [](const std::string& path, const Store&) { overwrite(path, std::string(8192, '\x5a')); }},
        {"foreign layout",
         [](const std::string& path, const Store& store) {
             std::filesystem::remove(path);
             sqlite3* db = nullptr;
             // Opened with SQLite directly and not through a store, which would lay out its own
             // tables. With user_version at 1, the version alone does not give the file away; the
             // columns have to.
             ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
             const std::string sql = std::string(store.foreignTables) + "PRAGMA user_version = 1;";
             // An EXPECT and not an ASSERT, which would return at once and leave the database
             // open.
             EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(db);
         }},
    };
    return kDamages;
}

// Collects what the set-aside listener reports while a test runs. The listener is registered for
// the whole process and holds a pointer to this object, so the destructor takes it off before
// m_events is destroyed.
class DamagedStoreTest : public testing::Test {
protected:
    DamagedStoreTest() {
        platform::setSetAsideListener(
            [this](const platform::SetAsideDatabase& event) { m_events.push_back(event); });
    }
    ~DamagedStoreTest() override { platform::setSetAsideListener({}); }

    std::string storePath() const { return m_home.file("store.db"); }

    // The files that the store at path was set aside as (without their logs).
    std::vector<std::string> asideFiles(const std::string& path) const {
        // The whole file name is part of the prefix, so stores side by side in one folder are not
        // mixed up: for settings-0.db the prefix is "settings-0.db.broken-", which no file set
        // aside for settings-1.db has.
        const std::string prefix = std::filesystem::path(path).filename().string() + ".broken-";
        std::vector<std::string> found;
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
            const std::string name = entry.path().filename();
            if (name.starts_with(prefix) && !name.ends_with("-wal") && !name.ends_with("-shm")) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    testsupport::TempHome m_home;
    // Filled in this process only: a forked child adds to its own copy, which the parent never
    // sees.
    std::vector<platform::SetAsideDatabase> m_events;
};

}  // namespace

// Runs every store against every kind of damage. One fixture serves all the pairs, so each pair
// gets its own file and starts with an empty event list.
TEST_F(DamagedStoreTest, ADamagedStoreIsSetAsideAndMadeAnew) {
    for (const Store& store : stores()) {
        for (const Damage& damage : damages()) {
            SCOPED_TRACE(std::string(store.name) + ", " + damage.name);
            // The number is the damage's index in its vector, found from its address, so the loop
            // must go by reference. The log store with the third damage becomes log-2.db.
            const std::string path = m_home.file(
                std::string(store.name) + "-" + std::to_string(&damage - damages().data()) + ".db");
            store.addItem(path);
            // Shows that the item can be found before the damage; without this, a false afterwards
            // would prove nothing.
            ASSERT_TRUE(store.holdsItem(path));
            damage.apply(path, store);
            // Read before the store is opened again, since opening moves this file away and puts a
            // new one at its path.
            const std::string damaged = contents(path);
            m_events.clear();

            testing::internal::CaptureStderr();
            // Starts as true, so that if opening throws, the check for an empty store fails as
            // well.
            bool held = true;
            EXPECT_NO_THROW(held = store.holdsItem(path));
            // Ends the capture ahead of the checks, because a failing ASSERT returns from the test
            // and would leave standard error captured.
            const std::string said = testing::internal::GetCapturedStderr();

            EXPECT_FALSE(held) << "a new store holds nothing";
            const auto aside = asideFiles(path);
            ASSERT_EQ(aside.size(), 1u);
            // Compares lengths only: the date is a sample, and ".broken-" with a 15-character time
            // adds 23 characters to the path.
            EXPECT_EQ(aside[0].size(), path.size() + std::string(".broken-20271031T023000").size())
                << aside[0];
            EXPECT_EQ(contents(aside[0]), damaged) << "the damaged file is kept as it was";
            EXPECT_NE(said.find(path + " is damaged"), std::string::npos) << said;
            EXPECT_NE(said.find(aside[0]), std::string::npos) << said;
            ASSERT_EQ(m_events.size(), 1u);
            EXPECT_EQ(m_events[0].path, path);
            EXPECT_EQ(m_events[0].asidePath, aside[0]);
            EXPECT_FALSE(m_events[0].reason.empty());

            // The new store works, and is not set aside again.
            store.addItem(path);
            EXPECT_TRUE(store.holdsItem(path));
            EXPECT_EQ(asideFiles(path).size(), 1u);
            EXPECT_EQ(m_events.size(), 1u);
        }
    }
}

// Finding the damage and replacing the file must act as one step across processes. If one child
// set aside the new store in which another had already written, there would be two aside files and
// fewer than four values.
TEST_F(DamagedStoreTest, ProcessesThatFindTheDamageTogetherSetItAsideOnce) {
    const Store& settings = stores()[0];
    settings.addItem(storePath());
    overwrite(storePath(), std::string(8192, '\x5a'));
    // Each child writes a value of its own; none may land in a store that another child then
    // sets aside.
    EXPECT_EQ(testsupport::inChildren(4,
                                      [&](int child) {
                                          platform::SettingsStore(storePath())
                                              .write(Hive::CurrentUser, "Children",
                                                     std::to_string(child),
                                                     settings::Value::dword(1));
                                      }),
              0);
    EXPECT_EQ(asideFiles(storePath()).size(), 1u);
    // The children wrote the names "0" to "3", so four values mean that no write was lost.
    EXPECT_EQ(platform::SettingsStore(storePath()).values(Hive::CurrentUser, "Children").size(),
              4u);
}

TEST_F(DamagedStoreTest, OurOwnOlderAndNewerLayoutsAreNotForeign) {
    const platform::Schema first{
        .migrations = {platform::sqlScript("CREATE TABLE items (key TEXT PRIMARY KEY)")}};
    // The second layout is the first with one more migration, so a file's version equals the
    // number of migrations it has been through.
    platform::Schema second = first;
    second.migrations.push_back(
        platform::sqlScript("ALTER TABLE items ADD COLUMN value TEXT;"
                            "CREATE TABLE more (id INTEGER)"));
    { platform::SqliteDatabase(storePath(), first).execute("INSERT INTO items VALUES ('kept')"); }
    // An older program's file is brought up to date; the newer program's file stays readable
    // to the older program.
    EXPECT_EQ(platform::SqliteDatabase(storePath(), second).userVersion(), 2);
    // This program knows one migration and the file is at version 2; the file must be neither
    // refused nor set aside.
    platform::SqliteDatabase older(storePath(), first);
    platform::Statement select(older, "SELECT key FROM items");
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.text(0), "kept");
    EXPECT_TRUE(asideFiles(storePath()).empty());
    EXPECT_TRUE(m_events.empty());

    // A file at the first version that already has a table of the second is not ours. It is
    // made through the class, so the mark that a file we opened carries is taken off again.
    const std::string other = m_home.file("other.db");
    {
        // The inner block closes this database before the file is opened with the second layout.
        platform::SqliteDatabase made(other, first);
        made.execute("CREATE TABLE more (id INTEGER)");
        made.execute("PRAGMA application_id = 0");
    }
    // The file says version 1, yet the second migration would create the table "more", which is
    // already there.
    platform::SqliteDatabase(other, second);
    EXPECT_EQ(asideFiles(other).size(), 1u);
}

// A folder that cannot be written: as root, whom permissions do not stop, the reading runs in a
// child that has given up root.
TEST_F(DamagedStoreTest, StoresInAReadOnlyFolderCanBeRead) {
    const std::string folder = m_home.file("read-only");
    std::filesystem::create_directories(folder);
    for (const Store& store : stores()) {
        // The stores are filled while the folder can still be written.
        store.addItem(folder + "/" + store.name + ".db");
    }
    // Climbs from the folder up to the test's home, opening each level so that the unprivileged
    // user in the child can pass through. It stops at the first path shorter than the home's, so
    // nothing above it is changed.
    for (std::filesystem::path p = folder; p != p.parent_path(); p = p.parent_path()) {
        if (p.string().size() < m_home.path().size()) {
            break;
        }
        chmod(p.c_str(), 0755);
    }
    // Must follow the loop, which has just set this same folder to 0755.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const int failed = testsupport::inChildren(1, [&](int) {
        // The group goes first: once setuid has given up root, setgid would no longer be allowed.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            throw faults::Fault("cannot give up root");
        }
        for (const Store& store : stores()) {
            if (!store.holdsItem(folder + "/" + store.name + ".db")) {
                throw faults::Fault(std::string(store.name) + " lost its item");
            }
        }
        try {
            stores()[0].addItem(folder + "/settings.db");
            // A plain Fault, which the SqliteFault handler below does not catch, so a write that
            // succeeds makes the child fail.
            throw faults::Fault("wrote to a read-only store");
        } catch (const SqliteFault& fault) {
            if (fault.kind() != SqliteFault::Kind::ReadOnly) {
                throw;
            }
        }
    });
    // Write permission is given back before the checks, because without it an ordinary user could
    // not delete the files in the folder.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(failed, 0);
    // A refused write must not be taken for damage.
    EXPECT_TRUE(asideFiles(folder + "/settings.db").empty());
}

}  // namespace bravik
