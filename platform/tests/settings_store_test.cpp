// settings_store_test.cpp - the settings store: values, keys, errors, seeding and several writers.
#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/faults.h"
#include "platform/sqlite_database.h"
#include "platform/tests/child_processes.h"
#include "platform/user_folders.h"
#include "testsupport/temp_home.h"

namespace bravik {

using platform::NamedValue;
using platform::SettingsStore;
using settings::Hive;
using settings::Value;

namespace {

// Exercises the settings store through its public calls: values and keys in two hives, the faults
// of refused calls, the seeding of a new file and changes made by several processes. The tests
// share a fixture whose temporary home holds the database, so opening storePath() again within a
// test reaches the same data through a new connection. Numbers are compared through readDword or
// numberOf, and Win32-style faults are reduced to a code by faultCode. Where children are forked,
// the parent holds no open store and opens one afterwards to judge the result.
constexpr faults::FaultCode kNotFound = 0x80070002;
constexpr const char* kClockKey = "ControlPanel\\Sounds\\Clock";
// Has to equal the seeded string exactly, since the tests compare the whole value.
constexpr const char* kClockSound = "/usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga";

class SettingsStoreTest : public testing::Test {
protected:
    std::string storePath() const { return m_home.file("registry.db"); }

    // Being a member, it outlives the stores opened in a test body. The default path is also
    // expected inside this folder, so the test of the default store does not touch the user's real
    // settings.
    testsupport::TempHome m_home;
};

// The number in a DWORD's bytes, 0 for nothing.
std::uint32_t numberOf(const std::optional<Value>& value) {
    // Puts the bytes together with the lowest first: 07 04 00 00 gives 7 + 4 * 256 = 0x407.
    // Shorter data counts as padded with zeros, further bytes are ignored and the type is not
    // looked at. The cast comes before the shift so that a high fourth byte does not land in the
    // sign bit of an int.
    std::uint32_t number = 0;
    for (std::size_t i = 0; value && i < value->data.size() && i < 4; ++i) {
        number |= static_cast<std::uint32_t>(value->data[i]) << (8 * i);
    }
    return number;
}

// The code of the fault the call throws, or 0 when it throws none.
template <typename Call>
faults::FaultCode faultCode(Call call) {
    // Other exception types pass through and fail the test by themselves. A call that unexpectedly
    // succeeds gives 0, which differs from the codes expected in the table of failures.
    try {
        call();
    } catch (const faults::W32Fault& fault) {
        return fault.code();
    }
    return 0;
}

}  // namespace

TEST_F(SettingsStoreTest, ValuesKeepTypeAndBytes) {
    // The last two rows hold a type number without a factory function here and a DWORD of two
    // bytes. The store has to return them unchanged, because judging type and size is left to
    // readers such as readDword.
    const struct {
        const char* name;
        Value value;
    } kCases[] = {
        {"dword", Value::dword(0x04030201)},
        {"string", Value::string("C:\\Tasks \xc3\xa4")},
        {"empty string", Value::string("")},
        {"binary with zero bytes", Value::binary({0, 0x11, 0, 0xff, 0, 0, 0, 0})},
        {"empty binary", Value::binary({})},
        {"unknown type", Value{7, {1, 2, 3}}},
        {"dword of the wrong size", Value{4, {1, 2}}},
    };
    {
        SettingsStore store(storePath());
        for (const auto& c : kCases) {
            store.write(Hive::LocalMachine, settings::kBravikKey, c.name, c.value);
        }
    }
    // Read back through a second connection, so nothing comes from what the first one holds.
    const SettingsStore store(storePath());
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto read = store.read(Hive::LocalMachine, settings::kBravikKey, c.name);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->type, c.value.type);
        EXPECT_EQ(read->data, c.value.data);
    }
    // The four bytes all differ, so a changed byte order would show up in the number read back.
    EXPECT_EQ(store.value(Hive::LocalMachine, settings::kBravikKey, "dword").data.size(), 4u);
    EXPECT_EQ(settings::readDword(store, Hive::LocalMachine, settings::kBravikKey, "dword"),
              0x04030201u);
}

TEST_F(SettingsStoreTest, ReadDwordTakesOnlyFourByteDwords) {
    SettingsStore store(storePath());
    const auto key = settings::kBravikKey;
    // Each value breaks one condition: the first has four bytes that would make 1031 but the
    // binary type, the second spells the same number as text, and the third has the right type but
    // only two bytes.
    store.write(Hive::LocalMachine, key, "binary", Value::binary({7, 4, 0, 0}));
    store.write(Hive::LocalMachine, key, "string", Value::string("1031"));
    store.write(Hive::LocalMachine, key, "short", Value{4, {7, 4}});
    for (const char* name : {"binary", "string", "short", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(settings::readDword(store, Hive::LocalMachine, key, name), std::nullopt);
    }
    // A missing key also gives an empty result here, whereas store.value() throws for it.
    EXPECT_EQ(settings::readDword(store, Hive::CurrentUser, "Missing\\Key", "x"), std::nullopt);
}

TEST_F(SettingsStoreTest, HivesAreSeparate) {
    SettingsStore store(storePath());
    // Key and value name are identical, so the hive alone has to tell the two numbers apart.
    store.write(Hive::LocalMachine, "Software\\X", "v", Value::dword(1));
    store.write(Hive::CurrentUser, "Software\\X", "v", Value::dword(2));
    EXPECT_EQ(settings::readDword(store, Hive::LocalMachine, "Software\\X", "v"), 1u);
    EXPECT_EQ(settings::readDword(store, Hive::CurrentUser, "Software\\X", "v"), 2u);
}

TEST_F(SettingsStoreTest, NamesIgnoreCaseAndKeepTheirSpelling) {
    SettingsStore store(storePath());
    store.write(Hive::LocalMachine, "Software\\Lumgate", "Snooze Timeout", Value::dword(300));
    // The value name is split into two literals because a hex escape takes in all hex digits that
    // follow: without the split, the b and e of "ber" would become part of \x9c. "pfel" starts
    // with no hex digit and needs no split.
    store.write(Hive::LocalMachine, "Software\\\xc3\x84pfel",
                "\xc3\x9c"
                "ber",
                Value::dword(1));

    // The rows with umlauts need case folding beyond ASCII, which SQLite's built-in NOCASE does
    // not do: \xc3\x84 and \xc3\xa4 have to find the same key.
    const struct {
        const char* key;
        const char* name;
        std::uint32_t expected;
    } kCases[] = {
        {"SOFTWARE\\lumgate", "snooze timeout", 300},
        {"software\\LUMGATE", "SNOOZE TIMEOUT", 300},
        {"Software\\\xc3\xa4pfel",
         "\xc3\xbc"
         "BER",
         1},  // äpfel, üBER
        {"SOFTWARE\\\xc3\x84PFEL",
         "\xc3\x9c"
         "ber",
         1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.name);
        EXPECT_TRUE(store.keyExists(Hive::LocalMachine, c.key));
        EXPECT_EQ(settings::readDword(store, Hive::LocalMachine, c.key, c.name), c.expected);
    }

    // Writing under another spelling replaces the value and keeps the first spelling.
    store.write(Hive::LocalMachine, "SOFTWARE\\LUMGATE", "SNOOZE TIMEOUT", Value::dword(60));
    // Creating a key that exists is no error; the checks below show that it neither renames the
    // key nor clears its values.
    store.createKey(Hive::LocalMachine, "software\\lumgate");
    EXPECT_EQ(store.values(Hive::LocalMachine, "Software\\Lumgate"),
              (std::vector<NamedValue>{{"Snooze Timeout", Value::dword(60)}}));
    EXPECT_EQ(store.subkeys(Hive::LocalMachine, "software"),
              (std::vector<std::string>{"Lumgate", "\xc3\x84pfel"}));
}

TEST_F(SettingsStoreTest, ListsValuesAndSubkeysInNameOrder) {
    SettingsStore store(storePath());
    const Hive hive = Hive::CurrentUser;
    // The names are written out of order and in mixed case. Plain byte order would put "C" before
    // "a", while the expected order ignores case and starts with the unnamed value.
    store.write(hive, "A", "b", Value::dword(2));
    store.write(hive, "A", "C", Value::string("c"));
    store.write(hive, "A", "a", Value::binary({1}));
    store.write(hive, "A", "", Value::string("default"));
    // Creates the missing "Zeta" on the way. The listing of "A" then shows "Zeta" but not "Deep",
    // since subkeys() returns direct children.
    store.createKey(hive, "A\\Zeta\\Deep");
    store.createKey(hive, "A\\beta");
    store.write(hive, "A\\Alpha", "x", Value::dword(0));

    EXPECT_EQ(store.values(hive, "A"), (std::vector<NamedValue>{
                                           {"", Value::string("default")},
                                           {"a", Value::binary({1})},
                                           {"b", Value::dword(2)},
                                           {"C", Value::string("c")},
                                       }));
    EXPECT_EQ(store.subkeys(hive, "A"), (std::vector<std::string>{"Alpha", "beta", "Zeta"}));
    // A key that exists without values gives an empty list; a missing key would throw instead.
    EXPECT_TRUE(store.values(hive, "A\\Zeta").empty());
    EXPECT_TRUE(store.subkeys(hive, "A\\Zeta\\Deep").empty());
    // The empty path means the hive itself. "ControlPanel" was not created by this test: it comes
    // from the clock sound that seeds a new store.
    EXPECT_EQ(store.subkeys(hive, ""), (std::vector<std::string>{"A", "ControlPanel"}));
}

TEST_F(SettingsStoreTest, DeletesValuesAndWholeKeys) {
    SettingsStore store(storePath());
    const Hive hive = Hive::LocalMachine;
    // A sibling of the key to be deleted, there to show that deleteKey stays within its own
    // subtree.
    store.write(hive, "Software\\Lumgate\\Other", "kept", Value::dword(1));
    store.write(hive, "Software\\Lumgate\\Bravik", "langid", Value::dword(0x407));
    store.write(hive, "Software\\Lumgate\\Bravik", "bravikm", Value::string("/usr/bin/bravikm"));
    store.write(hive, "Software\\Lumgate\\Bravik\\fohist", "SoundsPath", Value::string("/x"));

    store.deleteValue(hive, "software\\lumgate\\bravik", "LANGID");
    EXPECT_EQ(store.read(hive, "Software\\Lumgate\\Bravik", "langid"), std::nullopt);
    EXPECT_TRUE(store.read(hive, "Software\\Lumgate\\Bravik", "bravikm").has_value());

    // Takes the subkey "fohist" along with its value, so a caller need not empty a key first.
    store.deleteKey(hive, "Software\\Lumgate\\BRAVIK");
    EXPECT_FALSE(store.keyExists(hive, "Software\\Lumgate\\Bravik"));
    EXPECT_FALSE(store.keyExists(hive, "Software\\Lumgate\\Bravik\\fohist"));
    EXPECT_EQ(store.subkeys(hive, "Software\\Lumgate"), std::vector<std::string>{"Other"});
    EXPECT_EQ(settings::readDword(store, hive, "Software\\Lumgate\\Other", "kept"), 1u);

    // A key of the same name made again starts empty, although it may get the row of the deleted
    // one: nothing of the deleted key is left over.
    store.createKey(hive, "Software\\Lumgate\\Bravik\\fohist");
    EXPECT_TRUE(store.values(hive, "Software\\Lumgate\\Bravik\\fohist").empty());
    // "Bravik" came back as the parent of "fohist", and it too must have lost its old "bravikm"
    // value.
    EXPECT_TRUE(store.values(hive, "Software\\Lumgate\\Bravik").empty());
}

TEST_F(SettingsStoreTest, FailuresCarrySystemErrorCodes) {
    SettingsStore store(storePath());
    const Hive hive = Hive::LocalMachine;
    // Makes the key exist, so that the missing value cases fail on the value name and not on the
    // key. The same value is then looked for in the other hive, where even the key is absent.
    store.write(hive, "Software\\Lumgate", "present", Value::dword(1));
    // Missing keys and values share one code, while a malformed path gives EINVAL. The trailing
    // separator case shows that the path is checked before the lookup, because "Software" itself
    // exists.
    const struct {
        const char* name;
        std::function<void()> call;
        faults::FaultCode code;
    } kCases[] = {
        {"value of a missing key", [&] { store.value(hive, "Software\\Nope", "x"); }, kNotFound},
        {"missing value", [&] { store.value(hive, "Software\\Lumgate", "x"); }, kNotFound},
        {"missing value in the other hive",
         [&] { store.value(Hive::CurrentUser, "Software\\Lumgate", "present"); }, kNotFound},
        {"delete a missing value", [&] { store.deleteValue(hive, "Software\\Lumgate", "x"); },
         kNotFound},
        {"delete a value of a missing key", [&] { store.deleteValue(hive, "Nope", "x"); },
         kNotFound},
        {"delete a missing key", [&] { store.deleteKey(hive, "Software\\Nope"); }, kNotFound},
        {"list a missing key", [&] { store.values(hive, "Nope"); }, kNotFound},
        {"subkeys of a missing key", [&] { store.subkeys(hive, "Nope"); }, kNotFound},
        {"delete a hive", [&] { store.deleteKey(hive, ""); }, faults::codeFromSystemError(EACCES)},
        {"empty component inside", [&] { store.createKey(hive, "A\\\\B"); },
         faults::codeFromSystemError(EINVAL)},
        {"leading separator", [&] { store.write(hive, "\\A", "v", Value::dword(1)); },
         faults::codeFromSystemError(EINVAL)},
        {"trailing separator", [&] { store.value(hive, "Software\\", "present"); },
         faults::codeFromSystemError(EINVAL)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(faultCode(c.call), c.code);
    }
    // A refused change leaves nothing behind.
    EXPECT_FALSE(store.keyExists(hive, "A"));
    // The refused deletion of the empty path must have left the hive in place.
    EXPECT_TRUE(store.keyExists(hive, ""));
}

TEST_F(SettingsStoreTest, SqliteFailureIsAComponentFault) {
    // A folder where the file should be.
    std::filesystem::create_directories(m_home.file("a-folder"));
    // Caught by hand because the fields of the fault are checked as well. The faultCode helper
    // would not do, since it catches W32Fault and this is a COMFault.
    try {
        SettingsStore store(m_home.file("a-folder"));
        FAIL() << "opened a folder";
    } catch (const faults::COMFault& fault) {
        EXPECT_EQ(fault.code(), faults::kGenericFailure);
        EXPECT_EQ(fault.source(), "SQLite");
        EXPECT_EQ(faults::faultText(fault), "SQLite : cannot open the database " +
                                                m_home.file("a-folder") +
                                                ": it is a folder (unable to open database file)");
    }
}

TEST_F(SettingsStoreTest, UpdateReadsAndWritesInOneStep) {
    SettingsStore store(storePath());
    // Nothing stored counts as 0, so the first update writes 1.
    const auto increment = [](const std::optional<Value>& current) {
        return Value::dword(numberOf(current) + 1);
    };
    EXPECT_EQ(store.update(Hive::CurrentUser, "New\\Key", "count", increment), Value::dword(1));
    // The other spelling has to reach the value made one line earlier; a separate value would
    // start at 1 again.
    EXPECT_EQ(store.update(Hive::CurrentUser, "new\\key", "COUNT", increment), Value::dword(2));
    EXPECT_EQ(settings::readDword(store, Hive::CurrentUser, "New\\Key", "count"), 2u);

    // A change that throws leaves the store as it was.
    EXPECT_THROW(store.update(Hive::CurrentUser, "Other", "x",
                              [](const std::optional<Value>&) -> Value { throw faults::Fault(); }),
                 faults::Fault);
    // The key did not exist before the call, so neither it nor the value may remain after the
    // change function threw.
    EXPECT_FALSE(store.keyExists(Hive::CurrentUser, "Other"));
}

TEST_F(SettingsStoreTest, NewStoreHasTheClockSound) {
    const SettingsStore store(storePath());
    EXPECT_EQ(settings::readString(store, Hive::CurrentUser, kClockKey, "Sound", 502,
                                   settings::TypeRule::IgnoreType),
              kClockSound);
    // The read above ignores the stored type, so this comparison is what requires a string value.
    // The lower-case path shows that seeded names are matched without regard to case too.
    EXPECT_EQ(store.value(Hive::CurrentUser, "controlpanel\\sounds\\clock", "sound"),
              Value::string(kClockSound));
}

TEST_F(SettingsStoreTest, SeedsAreAppliedOnce) {
    {
        // Opening the new file applies the seed, so there is a value to delete. Every reopening
        // after that is a chance for the seed to come back wrongly.
        SettingsStore store(storePath());
        store.deleteValue(Hive::CurrentUser, kClockKey, "Sound");
    }
    {
        const SettingsStore store(storePath());
        EXPECT_EQ(store.read(Hive::CurrentUser, kClockKey, "Sound"), std::nullopt);
    }
    {
        SettingsStore store(storePath());
        // Goes further than deleting the value: a seed applied again would also have to recreate
        // the whole key path, which the last opening rules out.
        store.deleteKey(Hive::CurrentUser, "ControlPanel");
    }
    const SettingsStore store(storePath());
    EXPECT_FALSE(store.keyExists(Hive::CurrentUser, "ControlPanel"));
}

TEST_F(SettingsStoreTest, OpensAStoreOfTheFirstVersionAsItIs) {
    // The first version kept one version number for its tables and seeds together: a store it
    // made, whose clock sound the user deleted, has version 1 and the seed recorded.
    {
        // The empty schema brings no migrations or seeds, so the tables and the version number
        // come from the script alone. The block closes this connection before the store opens the
        // file.
        platform::SqliteDatabase db(storePath(), {});
        db.execute(R"sql(
            CREATE TABLE keys (id INTEGER PRIMARY KEY, parent INTEGER REFERENCES keys(id),
                               name TEXT NOT NULL, folded TEXT NOT NULL);
            CREATE UNIQUE INDEX keys_by_name ON keys(parent, folded);
            CREATE TABLE key_values (key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
                                     name TEXT NOT NULL, folded TEXT NOT NULL,
                                     type INTEGER NOT NULL, data BLOB NOT NULL,
                                     PRIMARY KEY (key, folded));
            CREATE TABLE applied_seeds (name TEXT PRIMARY KEY);
            INSERT INTO keys (id, parent, name, folded) VALUES
                (1, NULL, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine'),
                (2, NULL, 'HKEY_CURRENT_USER', 'hkey_current_user'),
                (3, 1, 'Software', 'software');
            INSERT INTO key_values VALUES (3, 'Kept', 'kept', 4, x'07040000');
            INSERT INTO applied_seeds VALUES ('clock-sound');
            PRAGMA user_version = 1;
        )sql");
    }
    SettingsStore store(storePath());
    // Row 3 hangs below row 1, the local machine hive, and its blob 07 04 00 00 reads as 0x407.
    EXPECT_EQ(settings::readDword(store, Hive::LocalMachine, "Software", "kept"), 0x407u);
    // The seed is recorded as applied but its value is absent, which has to be taken as the user's
    // deletion and not as work left to do.
    EXPECT_FALSE(store.keyExists(Hive::CurrentUser, kClockKey));
    // Reading alone would not show that the old tables still take new keys and values, so a write
    // follows.
    store.write(Hive::CurrentUser, "New", "v", Value::dword(1));
    EXPECT_EQ(settings::readDword(store, Hive::CurrentUser, "new", "V"), 1u);
}

TEST_F(SettingsStoreTest, DefaultStoreLivesInAPrivateFolder) {
    EXPECT_EQ(SettingsStore::defaultPath(), m_home.file(".config/bravik/registry.db"));
    // The folders below the home need not exist beforehand; opening the default store creates what
    // is missing.
    const SettingsStore store = SettingsStore::openDefault();
    EXPECT_EQ(store.path(), SettingsStore::defaultPath());
    EXPECT_TRUE(store.read(Hive::CurrentUser, kClockKey, "Sound").has_value());

    struct stat status {};
    ASSERT_EQ(stat(m_home.file(".config/bravik").c_str(), &status), 0);
    // The mask removes the file type bits, leaving the permissions: full access for the owner and
    // none for group or others.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

using testsupport::inChildren;

TEST_F(SettingsStoreTest, SeveralProcessesCreateTheStoreAtOnce) {
    const std::string path = storePath();
    EXPECT_EQ(inChildren(4,
                         [&](int child) {
                             // Opened inside the child, so that the creation of the file, its
                             // tables and its seed happens in four processes at the same time.
                             SettingsStore store(path);
                             store.write(Hive::LocalMachine, "Created", std::to_string(child),
                                         Value::dword(static_cast<std::uint32_t>(child)));
                         }),
              0);
    const SettingsStore store(path);
    // The children write the names "0" to "3", so a smaller count means that a write was lost or
    // went into a file that was replaced.
    EXPECT_EQ(store.values(Hive::LocalMachine, "Created").size(), 4u);
    EXPECT_EQ(store.values(Hive::CurrentUser, kClockKey),
              (std::vector<NamedValue>{{"Sound", Value::string(kClockSound)}}));
}

TEST_F(SettingsStoreTest, SeveralProcessesWriteWithoutLosingAWrite) {
    constexpr int kChildren = 3;
    constexpr int kWrites = 60;
    const std::string path = storePath();
    // Created before the children start; a connection is not carried across fork().
    { SettingsStore store(path); }

    EXPECT_EQ(inChildren(kChildren,
                         [&](int child) {
                             SettingsStore store(path);
                             for (int i = 0; i < kWrites; ++i) {
                                 // Child number and loop index make the name unique, for example
                                 // "2-59", so no child overwrites another's value.
                                 store.write(Hive::LocalMachine, "Writers",
                                             std::to_string(child) + "-" + std::to_string(i),
                                             Value::dword(static_cast<std::uint32_t>(i)));
                                 // All children increment one value. If reading and writing were
                                 // separate steps, two of them could read the same number and one
                                 // increment would be lost.
                                 store.update(Hive::LocalMachine, "Writers", "counter",
                                              [](const std::optional<Value>& current) {
                                                  return Value::dword(numberOf(current) + 1);
                                              });
                             }
                         }),
              0);

    const SettingsStore store(path);
    // 3 children with 60 writes each make 180 values, and the shared counter is one more, 181 in
    // all. The counter itself has to stand at 180.
    EXPECT_EQ(store.values(Hive::LocalMachine, "Writers").size(), kChildren * kWrites + 1u);
    EXPECT_EQ(settings::readDword(store, Hive::LocalMachine, "Writers", "counter"),
              static_cast<std::uint32_t>(kChildren * kWrites));
    for (int child = 0; child < kChildren; ++child) {
        SCOPED_TRACE(child);
        // The last write of each child holds 59, which shows that the values belong to their names
        // and are not just present in the right number.
        EXPECT_EQ(settings::readDword(store, Hive::LocalMachine, "Writers",
                                      std::to_string(child) + "-" + std::to_string(kWrites - 1)),
                  static_cast<std::uint32_t>(kWrites - 1));
    }
}

}  // namespace bravik
