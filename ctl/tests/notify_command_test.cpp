// notify_command_test.cpp - "bravikctl notify" run as a program, in a fresh home.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/notification_client.h"
#include "platform/notification_socket.h"
#include "testsupport/program_run.h"
#include "testsupport/temp_home.h"

namespace bravik {

namespace {

using namespace std::chrono_literals;
using Outcome = testsupport::ProgramRun;

// Runs bravikctl with "notify" and related commands in a temporary home, and checks the listed
// entries, the exit codes and the life of the notification service. Commands go through the
// fixture: bravikctl returns the whole outcome, and succeed also demands exit code 0 and an empty
// standard error. Entries can be added, listed and cleared without the service, which has to be
// started before "clock-changed" works. Tests look at the service through its listening socket and
// its pid file, and the fixture stops one that is left running. A file that cannot be opened reads
// as an empty string here, which the polling and the cleanup rely on.
std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class NotifyCommandTest : public testing::Test {
protected:
    // Members are built in the order of their declaration, so m_home must stay declared before
    // m_record, whose value is a path inside it.
    NotifyCommandTest()
        : m_record("BRAVIK_RECORD_FILE", m_home.file("record")), m_zone("TZ", "Europe/Berlin") {}

    ~NotifyCommandTest() override {
        // A service that "notify start" started is not a child; its pid file names it.
        const std::string pid = contents(m_home.file("run/bravik/notifyd.pid"));
        // std::stoi would throw on an empty string, so a missing pid file ends the cleanup here.
        // Requiring a listening service as well avoids signalling a process number left over from
        // one that has already gone.
        if (!pid.empty() && platform::isNotificationServiceListening()) {
            kill(std::stoi(pid), SIGTERM);
            // Waits up to 200 times 20 ms, about 4 seconds, for the service to go. m_home is
            // destroyed after this body, so the wait keeps its folder in place while the service
            // shuts down.
            for (int i = 0; i < 200 && platform::isNotificationServiceListening(); ++i) {
                std::this_thread::sleep_for(20ms);
            }
        }
    }

    Outcome bravikctl(const std::vector<std::string>& args) const {
        return testsupport::runProgram(BRAVIKCTL_PATH, args, m_home.path());
    }

    // Runs a command that must succeed and returns what it printed.
    std::string succeed(const std::vector<std::string>& args) const {
        // The checks are EXPECT, not ASSERT, because GoogleTest's fatal assertions need a function
        // that returns void. A failure is therefore recorded and the test goes on with whatever
        // was printed.
        const Outcome run = bravikctl(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        return run.out;
    }

    testsupport::TempHome m_home;
    // Names the file that OnlyStartStartsTheService polls for the recorder's output.
    testsupport::ScopedEnvironment m_record;
    // The programs list local times with their offset in this zone.
    testsupport::ScopedEnvironment m_zone;
};

}  // namespace

// Handles count up from 1 across time and event entries alike, and each add command prints the new
// one.
TEST_F(NotifyCommandTest, ListsEntriesInTheirOrderAndFormat) {
    EXPECT_EQ(succeed({"notify", "list"}), "");
    EXPECT_EQ(succeed({"notify", "add-time", "2024-03-02T07:30:00", "/opt/bravik/reminder",
                       "-t \"7:30 AM\" /home/u/Alarm.task"}),
              "1\n");
    EXPECT_EQ(succeed({"notify", "add-event", "1", "/opt/bravik/bravikm"}), "2\n");
    // The command line is taken as it stands, even when it looks like an option.
    EXPECT_EQ(
        succeed({"notify", "add-time", "2009-12-31T23:59:59", "/opt/bravik/bravikm", "--help"}),
        "3\n");
    // An empty command line is accepted, while an empty program is refused in
    // BadArgumentsExitWithTwo.
    EXPECT_EQ(succeed({"notify", "add-time", "2024-03-02T07:30:00", "/usr/bin/true", ""}), "4\n");

    // Time entries come first, sorted by time and not by handle: 3 is from 2009, then 1 and 4
    // share a time and keep their order of adding. The event entry follows with "-" for its time.
    // Fields are separated by tabs, so an empty command line leaves a tab at the end of the line.
    EXPECT_EQ(succeed({"notify", "list"}),
              "3\ttime\t2009-12-31T23:59:59+01:00\t/opt/bravik/bravikm\t--help\n"
              "1\ttime\t2024-03-02T07:30:00+01:00\t/opt/bravik/reminder\t-t \"7:30 AM\" "
              "/home/u/Alarm.task\n"
              "4\ttime\t2024-03-02T07:30:00+01:00\t/usr/bin/true\t\n"
              "2\tevent:1\t-\t/opt/bravik/bravikm\t\n");

    // Clearing prints nothing, and clearing the same handle again fails with 1 because the entry
    // is gone. The remaining entries keep their handles.
    EXPECT_EQ(succeed({"notify", "clear", "1"}), "");
    const Outcome again = bravikctl({"notify", "clear", "1"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.out, "");
    EXPECT_NE(again.err.find("no entry has the handle 1"), std::string::npos) << again.err;
    EXPECT_EQ(succeed({"notify", "list"}),
              "3\ttime\t2009-12-31T23:59:59+01:00\t/opt/bravik/bravikm\t--help\n"
              "4\ttime\t2024-03-02T07:30:00+01:00\t/usr/bin/true\t\n"
              "2\tevent:1\t-\t/opt/bravik/bravikm\t\n");
}

TEST_F(NotifyCommandTest, ListsWhenEntriesFireAcrossChangesOfTheClocksAndInTheLastYear) {
    // Berlin skips 02:00-02:59 on 2027-03-28 and repeats it on 2027-10-31; an entry added now
    // for a time in the repeated hour fires at its first instance.
    for (const char* start : {"10000-12-31T23:59:00", "2027-03-28T02:30:00", "2027-10-31T02:30:00",
                              "2027-07-01T12:00:00"}) {
        succeed({"notify", "add-time", start, "/opt/bravik/bravikm"});
    }
    // Added in the order 10000, March, October, July, these got handles 1 to 4 and are listed as
    // 2, 4, 3, 1. The skipped 02:30 in March is shown as 03:00+02:00, the first moment after the
    // gap. The October time has +02:00, its first pass in summer time; the second would be +01:00.
    // Year 10000 comes last, although sorted as text it would come before 2027.
    EXPECT_EQ(succeed({"notify", "list"}),
              "2\ttime\t2027-03-28T03:00:00+02:00\t/opt/bravik/bravikm\t\n"
              "4\ttime\t2027-07-01T12:00:00+02:00\t/opt/bravik/bravikm\t\n"
              "3\ttime\t2027-10-31T02:30:00+02:00\t/opt/bravik/bravikm\t\n"
              "1\ttime\t10000-12-31T23:59:00+01:00\t/opt/bravik/bravikm\t\n");
}

TEST_F(NotifyCommandTest, BadArgumentsExitWithTwo) {
    const struct {
        const char* name;
        std::vector<std::string> args;
    } kCases[] = {
        {"no command", {"notify"}},
        {"unknown command", {"notify", "add"}},
        {"list with an argument", {"notify", "list", "x"}},
        {"add-time without a program", {"notify", "add-time", "2024-03-02T07:30:00"}},
        {"add-time with too much", {"notify", "add-time", "2024-03-02T07:30:00", "/a", "b", "c"}},
        {"time without seconds", {"notify", "add-time", "2024-03-02T07:30", "/a"}},
        {"time with a space", {"notify", "add-time", "2024-03-02 07:30:00", "/a"}},
        {"day 30 of February", {"notify", "add-time", "2024-02-30T07:30:00", "/a"}},
        {"hour 24", {"notify", "add-time", "2024-03-02T24:00:00", "/a"}},
        {"empty program", {"notify", "add-time", "2024-03-02T07:30:00", ""}},
        {"unknown event", {"notify", "add-event", "2", "/a"}},
        {"event not a number", {"notify", "add-event", "clock", "/a"}},
        {"add-event without a program", {"notify", "add-event", "1"}},
        {"clear without a handle", {"notify", "clear"}},
        {"handle not a number", {"notify", "clear", "x"}},
        {"handle 0", {"notify", "clear", "0"}},
        {"negative handle", {"notify", "clear", "-1"}},
        {"handle with letters", {"notify", "clear", "1a"}},
        {"clear with too much", {"notify", "clear", "1", "2"}},
        {"start with an argument", {"notify", "start", "now"}},
        {"clock-changed with an argument", {"notify", "clock-changed", "x"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const Outcome run = bravikctl(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err, "");
    }
    // After all the refused commands the store must still be empty and no service may be running,
    // so a refusal has no side effect.
    EXPECT_EQ(succeed({"notify", "list"}), "");
    EXPECT_FALSE(platform::isNotificationServiceListening());
}

TEST_F(NotifyCommandTest, OnlyStartStartsTheService) {
    // The quotes belong to the command line of the entry. They are resolved when the recorder is
    // launched, which gets the two arguments clock and changed.
    succeed({"notify", "add-event", "1", BRAVIK_RECORDER_PATH, "clock \"changed\""});
    succeed({"notify", "list"});
    succeed({"notify", "clear", "1"});
    // The entry was just cleared, so it is added again to give the later "clock-changed" something
    // to launch.
    succeed({"notify", "add-event", "1", BRAVIK_RECORDER_PATH, "clock \"changed\""});
    EXPECT_FALSE(platform::isNotificationServiceListening());
    // Unlike the commands above, this one needs the service and fails with 1 without it.
    const Outcome notRunning = bravikctl({"notify", "clock-changed"});
    EXPECT_EQ(notRunning.exitCode, 1);
    EXPECT_NE(notRunning.err.find("not running"), std::string::npos) << notRunning.err;

    // bravikctl finds the service next to itself, as they are installed.
    EXPECT_EQ(succeed({"notify", "start"}), "started the notification service (bravik-notifyd)\n");
    EXPECT_TRUE(platform::isNotificationServiceListening());
    // Starting a service that already runs succeeds and prints nothing.
    EXPECT_EQ(succeed({"notify", "start"}), "");

    EXPECT_EQ(succeed({"notify", "clock-changed"}), "");
    std::string record;
    // The recorder runs on its own after "clock-changed" has returned, so its file is polled for
    // up to 400 times 20 ms, about 8 seconds. The loop ends at the first read that is not empty.
    for (int i = 0; i < 400 && record.empty(); ++i) {
        std::this_thread::sleep_for(20ms);
        record = contents(m_home.file("record"));
    }
    EXPECT_EQ(record, "clock\tchanged\n");
}

TEST_F(NotifyCommandTest, HelpGoesToStandardOutput) {
    Outcome run = bravikctl({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("notify"), std::string::npos);

    // The last case asks for help where add-time would need a time and a program: help wins over
    // the check for missing arguments, and the same usage lines are expected from all three.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"notify", "--help"}, {"notify", "-h"}, {"notify", "add-time", "--help"}}) {
        SCOPED_TRACE(args.back());
        run = bravikctl(args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        for (const char* line :
             {"bravikctl notify list", "bravikctl notify add-time YYYY-MM-DDTHH:MM:SS PROGRAM",
              "bravikctl notify add-event 1 PROGRAM", "bravikctl notify clear HANDLE",
              "bravikctl notify start", "bravikctl notify clock-changed"}) {
            EXPECT_NE(run.out.find(line), std::string::npos) << line;
        }
    }
}

// Exit code 1 separates a failing store from the wrong arguments that exit with 2.
TEST_F(NotifyCommandTest, StoreFailureExitsWithOne) {
    // A folder where the database should be (a damaged one would be set aside and made anew).
    std::filesystem::create_directories(m_home.file(".local/share/bravik/notifications.db"));
    const Outcome run = bravikctl({"notify", "list"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("notifications.db: it is a folder (unable to open database file)"),
              std::string::npos)
        << run.err;
}

namespace {

// Whether this process holds CAP_WAKE_ALARM (capability 35), which the service started from it
// inherits when it runs as root.
bool holdsWakeAlarm() {
    std::istringstream status(contents("/proc/self/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("CapEff:")) {
            // The value is a hexadecimal mask. substr(7) drops the label "CapEff:", std::stoull
            // skips the blank after it, and the shift binds tighter than the &, so bit 35 is
            // tested. A mask of 0000000800000000 has just that bit set and gives true.
            return (std::stoull(line.substr(7), nullptr, 16) >> 35 & 1) != 0;
        }
    }
    return false;
}

}  // namespace

// With no service, "status" and "stop" still count as success: succeed requires exit code 0 for
// both. "alarm add" starts the service itself and says so once.
TEST_F(NotifyCommandTest, AnAlarmAddedWithNoServiceStartsItAndStatusAndStopSpeakOfIt) {
    EXPECT_EQ(succeed({"notify", "status"}), "the notification service is not running\n");
    EXPECT_EQ(succeed({"notify", "stop"}), "the notification service is not running\n");

    // The recorder stands in for the scheduler, whose wake-ups the status shows.
    succeed(
        {"reg", "set", "HKLM\\Software\\Lumgate\\Bravik", "bravikm", "sz", BRAVIK_RECORDER_PATH});
    EXPECT_EQ(
        succeed({"alarm", "add", "Wake", "--message", "up", "--schedule", "minutes=0 hours=7"}),
        "started the notification service (bravik-notifyd)\n");
    EXPECT_TRUE(platform::isNotificationServiceListening());
    EXPECT_EQ(
        succeed({"alarm", "add", "Again", "--message", "too", "--schedule", "minutes=0 hours=8"}),
        "")
        << "a running service is not started again";
    // The time lies far enough ahead that the entry is still waiting when the status is read.
    succeed({"notify", "add-time", "2099-01-01T07:00:00", "/opt/bravik/bravikm"});

    const std::string status = succeed({"notify", "status"});
    const std::string pid = contents(m_home.file("run/bravik/notifyd.pid"));
    // The first line of the pid file is the process number, so the text is cut at the line break.
    // Calling rfind with position 0 matches only at the start of the status.
    EXPECT_EQ(status.rfind("running: process " + pid.substr(0, pid.find('\n')) + ", since ", 0), 0u)
        << status;
    // Which sentence is right depends on the privileges of the test run, so the expected one is
    // chosen by holdsWakeAlarm.
    EXPECT_NE(status.find(holdsWakeAlarm() ? "its timer can wake the machine from suspend\n"
                                           : "its timer cannot wake the machine from suspend"),
              std::string::npos)
        << status;
    EXPECT_NE(status.find("next: 2099-01-01T07:00:00+01:00 /opt/bravik/bravikm\n"),
              std::string::npos)
        << status;

    EXPECT_EQ(succeed({"notify", "stop"}), "stopped the notification service\n");
    // There is no polling here: "stop" must not return before the service has ceased to listen.
    EXPECT_FALSE(platform::isNotificationServiceListening());
    EXPECT_EQ(succeed({"notify", "status"}), "the notification service is not running\n");
}

}  // namespace bravik
