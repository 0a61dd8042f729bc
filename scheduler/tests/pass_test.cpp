// pass_test.cpp - bravikm as a process: which tasks a pass starts, and what it registers.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/error_log.h"
#include "platform/notification_client.h"
#include "platform/settings_store.h"
#include "platform/sqlite_database.h"
#include "platform/wall_clock.h"
#include "taskdoc/time_value.h"
#include "testsupport/eventually.h"
#include "testsupport/program_run.h"
#include "testsupport/scheduled_time.h"
#include "testsupport/temp_home.h"

namespace bravik::scheduler {
using taskdoc::CalendarTime;
using taskdoc::TimeValue;
using taskdoc::toCalendarTime;

namespace {

using namespace std::chrono_literals;

// Runs the scheduler program end to end, as a separate process in a temporary home with a faked
// clock. A test writes task files and often a stored wake-up time, runs one or more passes, then
// reads back what the recorder program wrote, the scheduled time, the notification entries and the
// error log. Started tasks outlive the pass, so the record file is polled, while the stores can be
// read as soon as the pass has exited. The test process itself stays on the real clock, so the
// faked time reaches the pass only through its environment.
constexpr const char* kScheduler = BRAVIKM_PATH;
constexpr const char* kRecorder = RECORDER_PATH;
// Preloaded into the pass. If the file is not there, the dynamic loader reports it and carries on,
// and the pass then runs on the real clock.
constexpr const char* kFakeTime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

// GoogleTest makes a new fixture, and so a new home, for each test. A test that loops over cases
// shares one home between them and has to remove the leftovers itself.
class PassTest : public ::testing::Test {
protected:
    std::string tasksFolder() const { return m_home.file(".local/share/Bravik Tasks"); }
    std::string recordFile() const { return m_home.file("record.txt"); }

    // A task file that starts the recorder with the command line.
    void writeTask(const std::string& fileName, const std::string& schedules,
                   const std::string& commandLine, const std::string& program = kRecorder) {
        // The program and the command line go into XML attributes without escaping, so they must
        // not contain quotes, ampersands or "<". The schedules are inserted as markup.
        m_home.write(".local/share/Bravik Tasks/" + fileName,
                     "<?xml version=\"1.0\"?>\n<task appname=\"" + program + "\" cmd=\"" +
                         commandLine + "\"><schedules>" + schedules + "</schedules></task>\n");
    }

    // Runs one pass with the local clock starting at fakeTime ("2009-03-02 10:30:00"); the exit
    // code.
    int runPass(const std::string& fakeTime, std::vector<std::string> environment = {},
                const std::string& outputFolder = {}) {
        return runPassProgram(fakeTime, std::move(environment), outputFolder).exitCode;
    }

    testsupport::ProgramRun runPassProgram(const std::string& fakeTime,
                                           std::vector<std::string> environment = {},
                                           const std::string& outputFolder = {}) {
        // With "@" libfaketime starts the clock at the given local time and lets it run on. The
        // text may also carry a speed, as in "2009-03-02 06:59:59 x20".
        return runWithFakeTime("@" + fakeTime, std::move(environment), outputFolder);
    }

    // Runs one pass with the clock at the instant (and running on from there), for times that
    // the local clock reads twice.
    int runPassAt(std::time_t instant, std::vector<std::string> environment = {}) {
        // An offset from the real clock names one instant, where a local time in a repeated hour
        // would name two.
        const std::time_t offset = instant - std::time(nullptr);
        // libfaketime takes a leading sign as a relative offset. A negative number brings its own
        // minus; zero and positive ones need the plus added.
        return runWithFakeTime((offset < 0 ? "" : "+") + std::to_string(offset),
                               std::move(environment), {})
            .exitCode;
    }

    testsupport::ProgramRun runWithFakeTime(const std::string& fakeTime,
                                            std::vector<std::string> environment,
                                            const std::string& outputFolder) {
        environment.push_back("LD_PRELOAD=" + std::string(kFakeTime));
        environment.push_back("FAKETIME=" + fakeTime);
        // Set for the scheduler, but meant for the recorders it starts, which inherit the
        // environment.
        environment.push_back("BRAVIK_RECORD_FILE=" + recordFile());
        // The sanitizer runtime wants to come first; libfaketime only wraps clock calls.
        environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0");
        // Passes that run side by side are given different output folders; otherwise the home
        // serves.
        return testsupport::runProgram(
            kScheduler, {}, outputFolder.empty() ? m_home.path() : outputFolder, environment);
    }

    // The lines the recorder wrote, waiting briefly for the expected number: started tasks run
    // on their own after the pass has ended.
    std::vector<std::string> recorded(std::size_t expected) const {
        if (expected == 0) {
            // Nothing should come: give a wrongly started task a moment to show itself.
            std::this_thread::sleep_for(200ms);
            return recordedLines();
        }
        // Polls until at least the expected number of lines is there, or five seconds have passed.
        // Extra lines in the last reading are returned too, so a task started twice can show up;
        // after a timeout the caller gets the short list and its comparison fails.
        std::vector<std::string> lines;
        for (auto deadline = std::chrono::steady_clock::now() + 5s;
             lines.size() < expected && std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(10ms)) {
            lines = recordedLines();
        }
        return lines;
    }

    // A record file that does not exist yet reads as no lines, which is the normal state before
    // the first task has written.
    std::vector<std::string> recordedLines() const {
        std::vector<std::string> lines;
        std::ifstream file(recordFile());
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // The registered wake-up as calendar fields, or nothing when the settings store holds none.
    std::optional<CalendarTime> scheduledTime() const {
        const auto store = platform::SettingsStore::openDefault();
        const auto value = store.read(settings::Hive::LocalMachine, settings::kBravikKey,
                                      settings::kScheduledTime);
        if (!value) {
            return std::nullopt;
        }
        EXPECT_EQ(value->data.size(), 8u);
        TimeValue time = 0;
        // The value is stored with its lowest byte first, so the loop goes from byte 7 down to
        // byte 0. Bytes 01 02 followed by six zeros give 0x0201.
        for (int i = 7; i >= 0; --i) {
            time = time << 8 | value->data[static_cast<std::size_t>(i)];
        }
        return toCalendarTime(time);
    }

    // Plays the part of an earlier pass that registered this wake-up. Milliseconds are not passed
    // on.
    void storeScheduledTime(const CalendarTime& time) {
        testsupport::storeScheduledTime(
            {time.year, time.month, time.day, time.hour, time.minute, time.second});
    }

    std::vector<platform::NotificationEntry> notifications() const {
        return platform::NotificationClient().list();
    }

    // Whether a pass holds the scheduler's lock.
    bool passIsRunning() const {
        // No lock file means that no pass has made one in this home yet, which counts as not
        // running.
        const int fd = open(m_home.file("run/bravik/bravikm.lock").c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        // The attempt does not wait: it fails while a pass holds the lock. If it succeeds, closing
        // the descriptor gives the lock back.
        const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
        close(fd);
        return held;
    }

    std::vector<std::string> logMessages() const {
        std::vector<std::string> messages;
        for (const auto& entry : platform::ErrorLog::readAll(platform::ErrorLog::defaultPath())) {
            messages.push_back(entry.message);
        }
        return messages;
    }

    testsupport::TempHome m_home;
};

// The first argument is the expected time and the second the stored one; only the stored one is
// checked for zero seconds and milliseconds. A stored 08:00:10 therefore does not match an
// expected 08:00.
bool sameMinute(const CalendarTime& a, const CalendarTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && b.second == 0 && b.millisecond == 0;
}

// With no stored wake-up the pass counts from its own start, so 08:00 of the same day is not
// caught up at 10:30:10 and the next wake-up is 08:00 on 3 March.
TEST_F(PassTest, FirstRunStartsNothingAndRegistersTheNextWakeUp) {
    writeTask("Morning.task", R"(<schedule minutes="0" hours="8"/>)", "morning");
    EXPECT_EQ(runPass("2009-03-02 10:30:10"), 0);

    EXPECT_TRUE(recorded(0).empty());
    const auto stored = scheduledTime();
    ASSERT_TRUE(stored);
    EXPECT_TRUE(sameMinute({2009, 3, 3, 8, 0, 0, 0}, *stored));
    const auto entries = notifications();
    // A pass leaves two entries of its own: a time entry for the next wake-up and an event entry.
    // Other tests rely on this pair and its order.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].trigger, platform::TriggerType::Time);
    EXPECT_EQ(entries[0].program, kScheduler);
    EXPECT_EQ(entries[0].start, (platform::LocalDateTime{2009, 3, 3, 8, 0, 0}));
    EXPECT_EQ(entries[1].trigger, platform::TriggerType::Event);
    EXPECT_EQ(entries[1].event, 1);
    EXPECT_EQ(entries[1].program, kScheduler);
    EXPECT_TRUE(logMessages().empty());
}

TEST_F(PassTest, MissedOccurrencesAreCaughtUpOnce) {
    // Off from 07:59 to 10:30 with the 08:00 wake-up registered: 08:00 and 09:00 were missed.
    writeTask("Hourly.task", R"(<schedule minutes="0" hours="8,9"/>)", "hourly $(Time)");
    storeScheduledTime(CalendarTime{2009, 3, 2, 8, 0, 0, 0});
    EXPECT_EQ(runPass("2009-03-02 10:30:00"), 0);

    // Two missed occurrences give one start, and the task is told the earlier time. The quoted
    // "8:00 AM" arrives as a single argument; the recorder puts a tab between arguments.
    EXPECT_EQ(recorded(1), std::vector<std::string>{"hourly\t8:00 AM"});
    EXPECT_TRUE(sameMinute({2009, 3, 3, 8, 0, 0, 0}, *scheduledTime()));
}

// If the pass counted from the stored 1 March instead of its own start, the occurrence on 28
// February would be lost.
TEST_F(PassTest, AStoredTimeLaterThanNowCountsFromNow) {
    writeTask("Morning.task", R"(<schedule minutes="0" hours="8"/>)", "morning");
    storeScheduledTime(CalendarTime{2009, 3, 1, 8, 0, 0, 0});
    // The clock was set back two days: the stored wake-up lies in the future.
    EXPECT_EQ(runPass("2009-02-27 10:30:00"), 0);
    EXPECT_TRUE(recorded(0).empty());
    EXPECT_TRUE(sameMinute({2009, 2, 28, 8, 0, 0, 0}, *scheduledTime()));
}

TEST_F(PassTest, AWakeUpInTheCalendarsLastYearIsRegistered) {
    // No month or day is given, so the first match is 08:00 on 1 January 10000. The five-digit
    // year has to survive both the settings store and the notification entry.
    writeTask("Far.task", R"(<schedule minutes="0" hours="8" years="10000"/>)", "far");
    EXPECT_EQ(runPass("2009-03-02 10:30:10"), 0);
    EXPECT_TRUE(logMessages().empty());
    EXPECT_TRUE(sameMinute({10000, 1, 1, 8, 0, 0, 0}, *scheduledTime()));
    const auto entries = notifications();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].start, (platform::LocalDateTime{10000, 1, 1, 8, 0, 0}));
}

TEST_F(PassTest, DueTasksStartInCodeUnitOrderAndBrokenOnesAreLogged) {
    const std::string due = R"(<schedule minutes="0" hours="8"/>)";
    writeTask("b.task", due, "b");
    writeTask("A.task", due, "A");
    // Neither this file, whose name does not end in ".task", nor the folder below may be loaded,
    // and neither may cause a log entry.
    writeTask("Off.task.disabled", due, "disabled");
    std::filesystem::create_directories(tasksFolder() + "/Folder.task");
    m_home.write(".local/share/Bravik Tasks/Broken.task", "<task appname=");
    // This task loads properly and fails only when it is started, unlike the broken XML above, so
    // both kinds of failure occur in one pass.
    writeTask("Missing.task", due, "x", m_home.file("no-such-program"));
    storeScheduledTime(CalendarTime{2009, 3, 2, 8, 0, 0, 0});
    // With this variable the recorder puts its process id and a tab before the line, which the
    // loop below splits off.
    EXPECT_EQ(runPass("2009-03-02 08:00:30", {"BRAVIK_RECORD_PID=1"}), 0);

    // The recorders run side by side and may write in any order; their process ids tell the
    // order in which the pass started them (A sorts before b in code-unit order).
    std::map<long, std::string> started;
    // The map sorts by process id, so its first element is the recorder started first.
    for (const std::string& line : recorded(2)) {
        const auto tab = line.find('\t');
        started.emplace(std::stol(line.substr(0, tab)), line.substr(tab + 1));
    }
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started.begin()->second, "A");
    EXPECT_EQ(started.rbegin()->second, "b");
    const auto messages = logMessages();
    // The load failure comes before the start failure, and neither keeps A and b from starting or
    // the next wake-up from being registered.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("Can't load task 'Broken.task', ", 0), 0u) << messages[0];
    EXPECT_EQ(messages[1],
              "Can't execute task 'Missing'\nappname: " + m_home.file("no-such-program") +
                  "\ncmdline: x\nNo such file or directory");
    EXPECT_TRUE(sameMinute({2009, 3, 3, 8, 0, 0, 0}, *scheduledTime()));
}

// The task's path is the file's as the folder spells it, suffix case and all.
TEST_F(PassTest, ATaskIsStartedWithThePathOfItsOwnFile) {
    writeTask("Upper.TASK", R"(<schedule minutes="0" hours="8"/>)", "$(Taskpath)");
    storeScheduledTime(CalendarTime{2009, 3, 2, 8, 0, 0, 0});
    EXPECT_EQ(runPass("2009-03-02 08:00:30"), 0);
    // The tasks folder has a space in its name, so getting the path back as one field also shows
    // that the macro was quoted.
    EXPECT_EQ(recorded(1), std::vector<std::string>{tasksFolder() + "/Upper.TASK"});
}

TEST_F(PassTest, NoFutureOccurrenceDeletesTheWakeUpAndItsNotifications) {
    // The schedule is limited to 2008, so seen from 2009 it has no next occurrence.
    writeTask("Past.task", R"(<schedule minutes="0" hours="8" years="2008"/>)", "past");
    EXPECT_EQ(runPass("2009-03-02 10:30:00"), 0);
    ASSERT_TRUE(notifications().empty());
    platform::NotificationClient client;
    // Puts in place what an earlier pass would have left, a time and an event entry, plus an event
    // entry of another program.
    client.addTime({2009, 3, 3, 8, 0, 0}, kScheduler, "");
    client.addEvent(1, kScheduler, "");
    client.addEvent(1, "/usr/bin/other", "");
    storeScheduledTime(CalendarTime{2009, 3, 2, 8, 0, 0, 0});

    EXPECT_EQ(runPass("2009-03-02 10:30:00"), 0);
    EXPECT_FALSE(scheduledTime());
    const auto entries = notifications();
    // The pass clears entries by program: both of its own are gone, and the other program's entry
    // stays although it has the same event number.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].program, "/usr/bin/other");
}

TEST_F(PassTest, APassWhileAnotherRunsExitsWith183) {
    writeTask("Morning.task", R"(<schedule minutes="0" hours="8"/>)", "morning");
    const std::string lockPath = m_home.file("run/bravik/bravikm.lock");
    // The runtime folder must be the user's alone, as the programs make it.
    ASSERT_EQ(mkdir(m_home.file("run/bravik").c_str(), 0700), 0);
    // The test takes the lock itself and so stands in for a running pass. flock locks belong to
    // the open file, so the child process, which opens it anew, is refused.
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    EXPECT_EQ(runPass("2009-03-02 10:30:00"), 183);
    close(fd);
    // The refused pass must leave no trace: no wake-up registered and nothing logged.
    EXPECT_FALSE(scheduledTime());
    EXPECT_TRUE(logMessages().empty());
}

TEST_F(PassTest, AStartThatMeetsARunningPassHasItRunOnceMore) {
    writeTask("Morning.task", R"(<schedule minutes="0" hours="8"/>)", "morning");
    ASSERT_EQ(runPass("2009-03-02 10:30:00"), 0);
    // A write transaction on the settings store holds the next pass inside its lock: it
    // waits to record what it covered.
    std::optional<platform::SqliteDatabase> holder;
    holder.emplace(platform::SettingsStore::defaultPath(), platform::Schema{});
    std::optional<platform::Transaction> writing;
    // SQLite allows one writer at a time, so while this transaction is open the pass started below
    // cannot write its settings.
    writing.emplace(*holder, platform::TransactionKind::Write);
    // Removes the time entry of the first pass, so the one found at the end must be newly
    // registered. Notifications have a database of their own, so the open transaction does not
    // block this.
    platform::NotificationClient().clear(notifications().at(0).handle);
    std::filesystem::create_directories(m_home.file("first"));
    // Runs on another thread, since the call returns only when the pass has ended, and the pass
    // waits for the transaction held here.
    auto first = std::async(std::launch::async, [&] {
        return runPass("2009-03-02 10:31:00", {}, m_home.file("first"));
    });
    ASSERT_TRUE(testsupport::eventually([&] { return passIsRunning(); }, 10s));

    // Meanwhile a task comes due earlier, and the wake-up that its change makes meets the
    // running pass.
    writeTask("Soon.task", R"(<schedule minutes="0" hours="11"/>)", "soon");
    // The second start is turned away with 183, but it leaves a request that makes the running
    // pass go round again.
    EXPECT_EQ(runPass("2009-03-02 10:31:10"), 183);
    // The transaction ends before its database is closed, and both come before get(): waiting for
    // the pass first would leave it blocked on the settings store.
    writing.reset();
    holder.reset();
    EXPECT_EQ(first.get(), 0);

    // The running pass ran once more, saw the new task, and registered its wake-up instead.
    EXPECT_TRUE(sameMinute({2009, 3, 2, 11, 0, 0, 0}, *scheduledTime()));
    const auto entries = notifications();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].start, (platform::LocalDateTime{2009, 3, 2, 11, 0, 0}));
    EXPECT_EQ(entries[1].trigger, platform::TriggerType::Event);
    // The request is used up. If the file stayed, the next pass would also run twice.
    EXPECT_FALSE(std::filesystem::exists(m_home.file("run/bravik/bravikm.lock.again")));

    // With nothing requested, the next pass runs once.
    EXPECT_EQ(runPass("2009-03-02 10:32:00"), 0);
    EXPECT_EQ(notifications().size(), 2u);
}

TEST_F(PassTest, ABrokenNotificationStoreStillStartsTheDueTasks) {
    writeTask("Morning.task", R"(<schedule minutes="0" hours="8"/>)", "morning");
    storeScheduledTime(CalendarTime{2009, 3, 2, 8, 0, 0, 0});
    // A file where the folder of the notification store should be.
    m_home.write(".local/share/bravik", "");
    // The exit code is 0 although the pass ended on a failure; the failure shows in the log alone.
    EXPECT_EQ(runPass("2009-03-02 08:00:30"), 0);

    EXPECT_EQ(recorded(1), std::vector<std::string>{"morning"});
    // The log database lies under .local/state, so the blocked folder under .local/share does not
    // stop the entry from being written.
    const auto messages = logMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Application execution failed ", 0), 0u) << messages[0];
}

TEST_F(PassTest, ADamagedStoreIsMadeAnewAndThePassGoesOn) {
    const struct {
        const char* store;
        // Whether the due task still runs: a new settings store has lost the last wake-up,
        // so the pass counts from its own start.
        bool taskRuns;
    } kCases[] = {
        {".local/share/bravik/notifications.db", true},
        {".local/state/bravik/log.db", true},
        {".config/bravik/registry.db", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.store);
        // Clears what the previous case left: its stores, tasks and record file. A leftover line
        // would count as a start in this case.
        std::filesystem::remove_all(m_home.file(".local"));
        std::filesystem::remove_all(m_home.file(".config"));
        std::filesystem::remove(recordFile());
        writeTask("Morning.task", R"(<schedule minutes="0" hours="8"/>)", "morning");
        // A task that does not load, so that the pass has something to log.
        m_home.write(".local/share/Bravik Tasks/Broken.task", "<task appname=");
        storeScheduledTime(CalendarTime{2009, 3, 2, 8, 0, 0, 0});
        platform::NotificationClient().addEvent(1, "/usr/bin/other", "");
        // Opening the log here, like the two calls above, means the damage hits a database that
        // already existed.
        platform::ErrorLog::open(platform::ErrorLog::defaultPath());
        // 8192 equal bytes lack the header that an SQLite file begins with, so the file cannot
        // pass for a database.
        m_home.write(c.store, std::string(8192, '\x5a'));

        const auto run = runPassProgram("2009-03-02 08:00:30");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.err.find(m_home.file(c.store) + " is damaged"), std::string::npos) << run.err;
        EXPECT_EQ(recorded(c.taskRuns ? 1 : 0).size(), c.taskRuns ? 1u : 0u);
        EXPECT_TRUE(sameMinute({2009, 3, 3, 8, 0, 0, 0}, *scheduledTime()));
        const auto entries = notifications();
        // Counts the scheduler's entries alone, because the other program's entry survives where
        // the notification store is not the damaged one.
        EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                                [](const auto& entry) { return entry.program == kScheduler; }),
                  2);
        // The order of the two depends on when the pass opens the store.
        auto messages = logMessages();
        // Sorting makes the checks independent of the order: "Can't" comes before "Damaged".
        std::sort(messages.begin(), messages.end());
        // Both entries are expected even when the log itself is damaged. SchedulerLog queues an
        // entry made while it is opening the log and writes it after the one in progress.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].rfind("Can't load task 'Broken.task', ", 0), 0u) << messages[0];
        EXPECT_EQ(messages[1].rfind("Damaged database '" + m_home.file(c.store) +
                                        "' was set aside as '" + m_home.file(c.store) + ".broken-",
                                    0),
                  0u)
            << messages[1];
    }
}

TEST_F(PassTest, ALogThatCannotBeWrittenGoesToStandardError) {
    m_home.write(".local/share/Bravik Tasks/Broken.task", "<task appname=");
    // A folder where the log database should be.
    std::filesystem::create_directories(m_home.file(".local/state/bravik/log.db"));
    const auto run = runPassProgram("2009-03-02 10:30:00");
    // Losing the log does not fail the pass; the message that should have gone there is looked for
    // on standard error.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("Can't load task 'Broken.task', "), std::string::npos) << run.err;
}

TEST_F(PassTest, AnUnreadableTasksFolderKeepsTheWakeUp) {
    writeTask("Morning.task", R"(<schedule minutes="0" hours="8"/>)", "morning");
    EXPECT_EQ(runPass("2009-03-02 10:30:00"), 0);
    ASSERT_EQ(notifications().size(), 2u);
    // A file where the folder should be: it exists, but cannot be listed (root reads every
    // folder, so a folder without read access would not show it).
    m_home.write("not-a-folder", "");
    platform::SettingsStore::openDefault().write(
        settings::Hive::LocalMachine, settings::kBravikKey, settings::kTasksFolder,
        settings::Value::string(m_home.file("not-a-folder")));
    EXPECT_EQ(runPass("2009-03-02 10:31:00"), 0);
    // The entries of the first pass are still there. Had the unreadable folder been taken for an
    // empty one, the pass would have found no next occurrence and deleted the wake-up.
    EXPECT_EQ(notifications().size(), 2u);
    EXPECT_TRUE(scheduledTime());
    const auto messages = logMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Application execution failed ", 0), 0u) << messages[0];
}

TEST_F(PassTest, AnOccurrenceThatTheClockReachesDuringThePassIsNotSkipped) {
    // The alarm is looked at first, while it is not yet due; the clock runs twenty times fast,
    // so that it passes 07:00 while the pass starts the other tasks.
    writeTask("A.task", R"(<schedule minutes="0" hours="7"/>)", "alarm");
    for (int i = 0; i < 20; ++i) {
        // The names run from T10 to T29, so they all sort after "A".
        writeTask("T" + std::to_string(10 + i) + ".task", R"(<schedule minutes="30" hours="6"/>)",
                  "task");
    }
    storeScheduledTime(CalendarTime{2009, 3, 2, 6, 30, 0, 0});
    // At twenty times the speed, one second of the pass's clock takes 50 ms. The alarm is not due
    // at the start, 06:59:59, so this pass may only register 07:00 for it.
    EXPECT_EQ(runPass("2009-03-02 06:59:59 x20"), 0);
    // This pass stands for the wake-up at 07:00. It must start the alarm, but not the twenty tasks
    // of 06:30 again.
    EXPECT_EQ(runPass("2009-03-02 07:00:01"), 0);

    // One alarm and twenty tasks over both passes. The next wake-up is 06:30, which on the
    // following day comes before 07:00.
    const auto lines = recorded(21);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "alarm"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "task"), 20);
    EXPECT_TRUE(sameMinute({2009, 3, 3, 6, 30, 0, 0}, *scheduledTime()));
}

TEST_F(PassTest, AWallClockThatRepeatsRunsNothingTwice) {
    // Reads the fields as UTC, so the table can name an instant whose local time comes twice.
    const auto utc = [](const platform::LocalDateTime& fields) {
        return platform::fieldsAsUtc(fields);
    };
    // Each case moves the clock or the zone between passes. In Berlin 00:30 UTC is 02:30 CEST,
    // while 01:10 and 01:30 UTC are 02:10 and 02:30 CET, so the later passes read times already
    // covered. In the zone case, 07:00 UTC reads 08:00 one hour east, and 07:05 UTC then reads
    // 07:05.
    const struct {
        const char* what;
        const char* schedules;
        // A task that runs every minute beside it, or none.
        bool everyMinute;
        CalendarTime scheduled;
        // Each pass: the zone, and the instant it starts at.
        std::vector<std::pair<const char*, std::time_t>> passes;
        // Starts over all passes and tasks. The first case has two, the daily and the every-minute
        // task at the first 02:30. The last has two because its step back, from 07:00 to 03:00:30,
        // is more than kLargestBackwardStep, so 07:00 counts afresh.
        long runs;
        CalendarTime nextWakeUp;
    } kCases[] = {
        {"the clocks go back while an every-minute task runs beside a daily one: 02:30 CEST, "
         "then 02:10 CET (a clock change announced) and 02:30 CET",
         R"(<schedule minutes="30" hours="2"/>)",
         true,
         {2026, 10, 25, 2, 30, 0, 0},
         {{"TZ=Europe/Berlin", utc({2026, 10, 25, 0, 30, 0})},
          {"TZ=Europe/Berlin", utc({2026, 10, 25, 1, 10, 0})},
          {"TZ=Europe/Berlin", utc({2026, 10, 25, 1, 30, 0})}},
         2,
         // Each local minute runs once: 02:31 did not come in the first instance.
         {2026, 10, 25, 2, 31, 0, 0}},
        {"the clock set back by 150 s after 07:00:40, then 07:00 read again",
         R"(<schedule minutes="0" hours="7"/>)",
         false,
         {2026, 6, 1, 7, 0, 0, 0},
         {{"TZ=UTC0", utc({2026, 6, 1, 7, 0, 0})},
          {"TZ=UTC0", utc({2026, 6, 1, 6, 58, 10})},
          {"TZ=UTC0", utc({2026, 6, 1, 7, 0, 5})}},
         1,
         {2026, 6, 2, 7, 0, 0, 0}},
        {"a time zone further west after 08:00",
         R"(<schedule minutes="0" hours="8"/>)",
         false,
         {2026, 6, 1, 8, 0, 0, 0},
         {{"TZ=<+01>-1", utc({2026, 6, 1, 7, 0, 0})}, {"TZ=UTC0", utc({2026, 6, 1, 7, 5, 0})}},
         1,
         {2026, 6, 2, 8, 0, 0, 0}},
        {"the clock set back by four hours: it was wrong, and the passes follow it",
         R"(<schedule minutes="0" hours="7"/>)",
         false,
         {2026, 6, 1, 7, 0, 0, 0},
         {{"TZ=UTC0", utc({2026, 6, 1, 7, 0, 0})},
          {"TZ=UTC0", utc({2026, 6, 1, 3, 0, 30})},
          {"TZ=UTC0", utc({2026, 6, 1, 7, 0, 0})}},
         2,
         {2026, 6, 2, 7, 0, 0, 0}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // The covered time is removed along with the wake-up. If it were carried over, the first
        // pass of the next case would see the clock jump.
        std::filesystem::remove_all(m_home.file(".config"));
        std::filesystem::remove(recordFile());
        std::filesystem::remove_all(tasksFolder());
        writeTask("Daily.task", c.schedules, "daily");
        if (c.everyMinute) {
            // A schedule without attributes matches every minute.
            writeTask("Tick.task", "<schedule/>", "tick");
        }
        // The stored time equals the local time of the first pass, so the occurrence at that
        // minute is due.
        storeScheduledTime(c.scheduled);
        for (const auto& [zone, instant] : c.passes) {
            ASSERT_EQ(runPassAt(instant, {zone}), 0);
        }
        EXPECT_EQ(recorded(static_cast<std::size_t>(c.runs)).size(),
                  static_cast<std::size_t>(c.runs));
        const auto next = scheduledTime();
        ASSERT_TRUE(next);
        EXPECT_TRUE(sameMinute(c.nextWakeUp, *next))
            << next->year << "-" << next->month << "-" << next->day << " " << next->hour << ":"
            << next->minute;
    }
}

TEST_F(PassTest, ADamagedSettingsStoreLosesNotTheOccurrenceItWasWokenFor) {
    // An empty file is the subtle case: SQLite opens it as a new, empty database without an error,
    // yet the pass is expected to report it as damaged like the others.
    const struct {
        const char* damage;
        std::string content;
    } kCases[] = {
        {"garbled", std::string(8192, '\x5a')},
        {"zero-filled", std::string(8192, '\0')},
        {"truncated", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.damage);
        std::filesystem::remove_all(m_home.file(".local"));
        std::filesystem::remove_all(m_home.file(".config"));
        writeTask("Morning.task", R"(<schedule minutes="0" hours="8"/>)", "morning");
        // Registers the 08:00 wake-up in both the settings and the notification store; the damage
        // below hits only the settings.
        ASSERT_EQ(runPass("2009-03-02 07:59:30"), 0);
        std::filesystem::remove(recordFile());
        m_home.write(".config/bravik/registry.db", c.content);

        const auto run = runPassProgram("2009-03-02 08:00:00");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.err.find("registry.db is damaged"), std::string::npos) << run.err;
        // The lost settings must not cost the 08:00 occurrence. The notification entry for it,
        // made by the first pass, was not touched by the damage.
        EXPECT_EQ(recorded(1), std::vector<std::string>{"morning"});
        const auto next = scheduledTime();
        ASSERT_TRUE(next);
        EXPECT_TRUE(sameMinute({2009, 3, 3, 8, 0, 0, 0}, *next))
            << next->month << "-" << next->day << " " << next->hour << ":" << next->minute << "\n"
            << run.err;
    }
}

TEST_F(PassTest, AFailedPassLeavesTheWakeUpThatStartedIt) {
    writeTask("Morning.task", R"(<schedule minutes="0" hours="8"/>)", "morning");
    ASSERT_EQ(runPass("2009-03-02 07:59:30"), 0);
    const auto registered = notifications();
    ASSERT_EQ(registered.size(), 2u);
    // This setting keeps the entry alive after it has fired, so a pass that fails can be started
    // again for the same wake-up.
    EXPECT_EQ(registered[0].afterFiring, platform::AfterFiring::RetryUntilCleared);

    // The tasks folder went away with its drive: the pass fails and keeps both entries.
    std::filesystem::rename(tasksFolder(), m_home.file("away"));
    EXPECT_EQ(runPass("2009-03-02 08:00:00"), 0);
    // Comparing the whole entries, handles included, shows that they were kept and not removed and
    // added again.
    EXPECT_EQ(notifications(), registered);
    EXPECT_TRUE(recorded(0).empty());
    const auto messages = logMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Application execution failed No such file or directory");

    // Back again: the pass run for the same wake-up starts the task and replaces the entries.
    std::filesystem::rename(m_home.file("away"), tasksFolder());
    // The failed pass left the stored time at 08:00, so that occurrence is still due five seconds
    // later.
    EXPECT_EQ(runPass("2009-03-02 08:00:05"), 0);
    EXPECT_EQ(recorded(1), std::vector<std::string>{"morning"});
    const auto entries = notifications();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].start, (platform::LocalDateTime{2009, 3, 3, 8, 0, 0}));
    // A different handle proves a new registration.
    EXPECT_NE(entries[0].handle, registered[0].handle);
}

TEST_F(PassTest, TimesBeyond2262AndUpToTheLastYearHold) {
    writeTask("Late.task", R"(<schedule minutes="59" hours="23"/>)", "late $(Date)");
    // Nothing is due at 23:58:30, so the first pass only registers 23:59. The second starts the
    // task then and has to carry the next wake-up over into the year 10000.
    storeScheduledTime(CalendarTime{9999, 12, 31, 23, 58, 0, 0});
    ASSERT_EQ(runPass("9999-12-31 23:58:30"), 0);
    EXPECT_TRUE(sameMinute({9999, 12, 31, 23, 59, 0, 0}, *scheduledTime()));
    ASSERT_EQ(runPass("9999-12-31 23:59:00"), 0);
    EXPECT_EQ(recorded(1), std::vector<std::string>{"late\t12/31/9999"});
    EXPECT_TRUE(sameMinute({10000, 1, 1, 23, 59, 0, 0}, *scheduledTime()));

    // A signed 64-bit count of nanoseconds since 1970 runs out on 11 April 2262, so this day lies
    // just beyond it. The passes above covered the year 9999, which also makes this a clock set
    // back by far more than three hours, and the pass follows it.
    storeScheduledTime(CalendarTime{2262, 4, 12, 0, 0, 0, 0});
    ASSERT_EQ(runPass("2262-04-12 10:00:00"), 0);
    EXPECT_TRUE(sameMinute({2262, 4, 12, 23, 59, 0, 0}, *scheduledTime()));
    EXPECT_TRUE(logMessages().empty());
}

TEST_F(PassTest, AFullDiskStillStartsWhatIsDueAndSaysTheDiskIsFull) {
    // A small file system of its own for the data, settings and log folders.
    const std::string small = m_home.file("small");
    std::filesystem::create_directories(small);
    // Mounting needs privileges that an ordinary user lacks, so the test is skipped where it is
    // refused.
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=600k") != 0) {
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    }
    // Unmounts however the test body ends, and before the fixture removes the home that contains
    // the mount point. MNT_DETACH lets this succeed while a process still has files open there.
    const std::unique_ptr<const std::string, void (*)(const std::string*)> unmount(
        &small, [](const std::string* path) { umount2(path->c_str(), MNT_DETACH); });
    // Moves tasks, settings, notifications and log onto the small file system. The record file
    // stays in the home, so the recorder can still write when the small one is full.
    const testsupport::ScopedEnvironment data("XDG_DATA_HOME", small + "/share");
    const testsupport::ScopedEnvironment config("XDG_CONFIG_HOME", small + "/config");
    const testsupport::ScopedEnvironment state("XDG_STATE_HOME", small + "/state");
    std::filesystem::create_directories(small + "/share/Bravik Tasks");
    // Written by hand because writeTask would put the file in the home's own tasks folder.
    std::ofstream(small + "/share/Bravik Tasks/Morning.task")
        << "<task appname=\"" << kRecorder << "\" cmd=\"morning\"><schedules>"
        << "<schedule minutes=\"0\" hours=\"7\"/></schedules></task>\n";
    // While there is still room, this pass creates the stores and registers 07:00.
    ASSERT_EQ(runPass("2009-03-02 06:59:30"), 0);
    ASSERT_TRUE(sameMinute({2009, 3, 2, 7, 0, 0, 0}, *scheduledTime()));

    // Full to the last block.
    {
        std::ofstream filler(small + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        // The loop ends at the first write that fails, when no space is left. The enclosing block
        // then closes the file.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    const auto run = runPassProgram("2009-03-02 07:00:00");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(recorded(1), std::vector<std::string>{"morning"});
    // The log lies on the full file system too, so the message has to appear on standard error.
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;

    // With room again, the next attempt registers the chain.
    std::filesystem::remove(small + "/filler");
    // Removing the filler is enough: the following pass needs no other repair to register 07:00 on
    // the next day.
    ASSERT_EQ(runPass("2009-03-02 07:00:05"), 0);
    EXPECT_TRUE(sameMinute({2009, 3, 3, 7, 0, 0, 0}, *scheduledTime()));
}

}  // namespace
}  // namespace bravik::scheduler
