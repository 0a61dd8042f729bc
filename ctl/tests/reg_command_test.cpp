// reg_command_test.cpp - "bravikctl reg" run as a program, on a fresh settings store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/settings_store.h"
#include "testsupport/program_run.h"
#include "testsupport/temp_home.h"

namespace bravik {

namespace {

// The path that a fresh store is expected to list under HKCU\ControlPanel\Sounds\Clock.
constexpr const char* kClockSound = "/usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga";

// Each test gets its own fixture object and so its own home. Within a test the runs share that
// home, so what one command stores is what the next one reads, although each is a separate
// process.
class RegCommandTest : public testing::Test {
protected:
    // Checks nothing itself: the caller has to compare the exit code and both outputs.
    testsupport::ProgramRun bravikctl(const std::vector<std::string>& args) const {
        return testsupport::runProgram(BRAVIKCTL_PATH, args, m_home.path());
    }

    // Runs a command that must succeed silently.
    void succeed(const std::vector<std::string>& args) const {
        // Suits set and delete, which print nothing on success. The checks are EXPECTs, so a test
        // goes on after a failed one.
        const testsupport::ProgramRun run = bravikctl(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }

    testsupport::TempHome m_home;
};

// Has no trailing backslash, so a subkey is made by appending "\\fohist". Error messages are
// compared with this same spelling.
const std::string kKey = "HKLM\\Software\\Lumgate\\Bravik";

}  // namespace

TEST_F(RegCommandTest, SetsAndGetsEachType) {
    // The printed column is the line that get gives, without its line break. A dword is read as
    // decimal, or as hex after 0x or 0X, and comes back as eight lower-case hex digits: 1031 is 4
    // * 256 + 7, so 0x00000407. Empty data prints the type alone, with no blank after it. The
    // UTF-8 literal is split after \x9f because the following "e" would otherwise count as another
    // hex digit.
    const struct {
        const char* type;
        std::string data;
        std::string printed;
    } kCases[] = {
        {"dword", "1031", "dword 0x00000407"},
        {"dword", "0x407", "dword 0x00000407"},
        {"dword", "0XFFFFFFFF", "dword 0xffffffff"},
        {"dword", "4294967295", "dword 0xffffffff"},
        {"dword", "0", "dword 0x00000000"},
        {"sz", "/home/user/Bravik Tasks", "sz /home/user/Bravik Tasks"},
        {"sz",
         "Gr\xc3\xbc\xc3\x9f"
         "e \\ \"quoted\"",
         "sz Gr\xc3\xbc\xc3\x9f"
         "e \\ \"quoted\""},
        {"sz", "", "sz"},
        {"binary", "0011aabb", "binary 0011aabb"},
        {"binary", "00FFAb", "binary 00ffab"},
        {"binary", "", "binary"},
    };
    // The cases write the same value in turn, so a set must replace the type as well as the data
    // when the table moves from dword to sz and then to binary.
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.data);
        succeed({"reg", "set", kKey, "Some Value", c.type, c.data});
        // Key and value names are not case-sensitive, and the long hive name is the same hive.
        const testsupport::ProgramRun run = bravikctl(
            {"reg", "get", "HKEY_LOCAL_MACHINE\\software\\LUMGATE\\bravik", "some value"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.printed + "\n");
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(RegCommandTest, MissingKeyOrValueExitsWithOneSayingWhichIsMissing) {
    // Makes the key in HKLM alone. The value name can then be the one thing missing, and the same
    // path under HKCU is still a missing key.
    succeed({"reg", "set", kKey, "langid", "dword", "1031"});
    const std::string noKey = "the key HKLM\\Software\\Missing does not exist";
    // The key is looked at before the value: with HKLM\Software\Missing the message speaks of the
    // key, even when a value name is given too.
    const struct {
        std::vector<std::string> command;
        std::string message;
    } kCases[] = {
        {{"reg", "get", kKey, "missing"}, "the key " + kKey + " has no value 'missing'"},
        {{"reg", "get", "HKLM\\Software\\Missing", "langid"}, noKey},
        {{"reg", "get", "HKCU\\Software\\Lumgate\\Bravik", "langid"},
         "the key HKCU\\Software\\Lumgate\\Bravik does not exist"},
        {{"reg", "delete", kKey, "missing"}, "the key " + kKey + " has no value 'missing'"},
        {{"reg", "delete", "HKLM\\Software\\Missing"}, noKey},
        {{"reg", "list", "HKLM\\Software\\Missing"}, noKey},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.command[1] + " " + c.command[2]);
        const testsupport::ProgramRun run = bravikctl(c.command);
        // A well-formed command that finds nothing exits with 1; status 2 is kept for arguments
        // that cannot be understood.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "bravikctl reg: " + c.message + "\n");
    }
}

TEST_F(RegCommandTest, ListsTheValuesOfAKey) {
    // A fresh store holds the device's clock sound.
    testsupport::ProgramRun run = bravikctl({"reg", "list", "HKCU\\ControlPanel\\Sounds\\Clock"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, std::string("Sound\tsz\t") + kClockSound + "\n");

    // The values are set in an order other than the expected one, so the listing has to sort them.
    succeed({"reg", "set", kKey, "Snooze Timeout", "dword", "300"});
    succeed({"reg", "set", kKey, "bravikm", "sz", "/opt/bravik/bravikm"});
    succeed({"reg", "set", kKey, "Scheduled time", "binary", "0011aabbccddeeff"});
    succeed({"reg", "set", kKey, "Empty", "binary", ""});
    // A value in a subkey, which must not appear when the parent key is listed.
    succeed({"reg", "set", kKey + "\\fohist", "SoundsPath", "sz", "/x"});
    run = bravikctl({"reg", "list", kKey});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Sorting ignores letter case: "bravikm" comes before "Empty", while byte order would put the
    // capital first. The fields are separated by tabs, and empty data still leaves its tab, unlike
    // the output of get. 300 is 256 + 44, so 0x0000012c.
    EXPECT_EQ(run.out,
              "bravikm\tsz\t/opt/bravik/bravikm\n"
              "Empty\tbinary\t\n"
              "Scheduled time\tbinary\t0011aabbccddeeff\n"
              "Snooze Timeout\tdword\t0x0000012c\n");

    // This key holds subkeys but no values of its own. It counts as existing, so the result is an
    // empty listing with status 0 and not the missing-key error.
    run = bravikctl({"reg", "list", "HKLM\\Software"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST_F(RegCommandTest, ValuesOfOtherTypesShowTheirBytes) {
    // bravikctl writes only the three types; another program may write any.
    succeed({"reg", "set", "HKCU\\Other", "short", "binary", ""});
    {
        // Opens the same database that the program uses. The inner block ends the store's life
        // before the program runs again.
        platform::SettingsStore store(platform::SettingsStore::defaultPath());
        store.write(settings::Hive::CurrentUser, "Other", "seven", settings::Value{7, {1, 0xab}});
        // Replaces the empty binary value that the program has just set. The two bytes are shown
        // in stored order, 07 then 04, after the number of the type.
        store.write(settings::Hive::CurrentUser, "Other", "short", settings::Value{4, {7, 4}});
    }
    testsupport::ProgramRun run = bravikctl({"reg", "get", "HKCU\\Other", "seven"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "type 7 01ab\n");
    run = bravikctl({"reg", "list", "HKCU\\Other"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "seven\ttype 7\t01ab\nshort\ttype 4\t0704\n");
}

TEST_F(RegCommandTest, DeletesValuesAndKeys) {
    succeed({"reg", "set", kKey, "langid", "dword", "1031"});
    succeed({"reg", "set", kKey, "bravikm", "sz", "/x"});
    succeed({"reg", "set", kKey + "\\fohist", "SoundsPath", "sz", "/y"});

    // The name matches langid whatever its case, and only that value goes: bravikm is still listed
    // afterwards.
    succeed({"reg", "delete", kKey, "LANGID"});
    EXPECT_EQ(bravikctl({"reg", "get", kKey, "langid"}).exitCode, 1);
    EXPECT_EQ(bravikctl({"reg", "list", kKey}).out, "bravikm\tsz\t/x\n");

    // Without a value name, delete takes the key and all below it. Both kKey and its fohist subkey
    // lie under Lumgate and vanish, while the parent HKLM\Software stays.
    succeed({"reg", "delete", "HKLM\\Software\\Lumgate"});
    EXPECT_EQ(bravikctl({"reg", "list", kKey}).exitCode, 1);
    EXPECT_EQ(bravikctl({"reg", "list", kKey + "\\fohist"}).exitCode, 1);
    EXPECT_EQ(bravikctl({"reg", "list", "HKLM\\Software"}).exitCode, 0);

    // A hive is not a key that can go.
    const testsupport::ProgramRun run = bravikctl({"reg", "delete", "HKCU"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err, "");
    // The clock key is still there, so the refused command did not empty the hive before failing.
    EXPECT_EQ(bravikctl({"reg", "list", "HKCU\\ControlPanel\\Sounds\\Clock"}).exitCode, 0);
}

TEST_F(RegCommandTest, BadArgumentsExitWithTwo) {
    // The numeric cases sit just past what is accepted: 4294967296 and 0x100000000 are both one
    // more than 0xffffffff, the largest dword. Binary data takes two hex digits for each byte, so
    // "abc" leaves half a byte over, and a 0x prefix is not allowed there although dword takes
    // one.
    const struct {
        const char* name;
        std::vector<std::string> args;
    } kCases[] = {
        {"no command", {}},
        {"unknown command", {"frobnicate"}},
        {"reg without a command", {"reg"}},
        {"unknown reg command", {"reg", "copy", kKey, "x"}},
        {"get without a name", {"reg", "get", kKey}},
        {"get with too much", {"reg", "get", kKey, "x", "y"}},
        {"set without data", {"reg", "set", kKey, "x", "dword"}},
        {"set with too much", {"reg", "set", kKey, "x", "dword", "1", "2"}},
        {"list with a name", {"reg", "list", kKey, "x"}},
        {"delete without a key", {"reg", "delete"}},
        {"unknown type", {"reg", "set", kKey, "x", "qword", "1"}},
        {"type in capitals", {"reg", "set", kKey, "x", "DWORD", "1"}},
        {"negative number", {"reg", "set", kKey, "x", "dword", "-1"}},
        {"number over 32 bits", {"reg", "set", kKey, "x", "dword", "4294967296"}},
        {"hex over 32 bits", {"reg", "set", kKey, "x", "dword", "0x100000000"}},
        {"empty number", {"reg", "set", kKey, "x", "dword", ""}},
        {"0x without digits", {"reg", "set", kKey, "x", "dword", "0x"}},
        {"letters after digits", {"reg", "set", kKey, "x", "dword", "12a"}},
        {"bad hex digit in number", {"reg", "set", kKey, "x", "dword", "0x1g"}},
        {"blank before number", {"reg", "set", kKey, "x", "dword", " 1"}},
        {"odd hex", {"reg", "set", kKey, "x", "binary", "abc"}},
        {"not hex", {"reg", "set", kKey, "x", "binary", "zz"}},
        {"hex with 0x", {"reg", "set", kKey, "x", "binary", "0x00"}},
        {"unknown hive", {"reg", "set", "HKXX\\Software", "x", "dword", "1"}},
        {"no hive", {"reg", "get", "Software\\Lumgate", "x"}},
        {"forward slashes", {"reg", "get", "HKLM/Software", "x"}},
        {"empty key name", {"reg", "set", "HKLM\\Software\\\\X", "x", "dword", "1"}},
        {"empty first key name", {"reg", "list", "HKLM\\\\Software"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const testsupport::ProgramRun run = bravikctl(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err, "");
    }
    // None of them wrote anything.
    EXPECT_EQ(bravikctl({"reg", "get", kKey, "x"}).exitCode, 1);
    // X is the key that the "empty key name" case would have made if the doubled backslash were
    // read as one.
    EXPECT_EQ(bravikctl({"reg", "list", "HKLM\\Software\\X"}).exitCode, 1);
}

// Help that was asked for is a success on standard output, whereas a missing command is an error
// with status 2 and its text on standard error.
TEST_F(RegCommandTest, HelpGoesToStandardOutput) {
    testsupport::ProgramRun run = bravikctl({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("reg"), std::string::npos);
    EXPECT_EQ(run.err, "");

    run = bravikctl({"reg", "--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* line : {"bravikctl reg set KEY NAME dword N", "bravikctl reg get KEY NAME",
                             "bravikctl reg delete KEY [NAME]", "bravikctl reg list KEY"}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(run.err, "");
}

TEST_F(RegCommandTest, StoreFailureExitsWithOne) {
    // A folder where the database should be (a damaged one would be set aside and made anew).
    std::filesystem::create_directories(m_home.file(".config/bravik/registry.db"));
    const testsupport::ProgramRun run = bravikctl({"reg", "get", kKey, "langid"});
    // The status is the same as for a missing key, so the message is what tells a caller that the
    // store itself failed.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    // The message names the database, says what is wrong with the path and gives the database
    // library's own text in brackets.
    EXPECT_NE(run.err.find("registry.db: it is a folder (unable to open database file)"),
              std::string::npos)
        << run.err;
}

}  // namespace bravik
