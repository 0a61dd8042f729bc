// pass_test.cpp - bravikm as a process: which tasks a pass starts, and what it registers.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/error_log.h"
#include "platform/notification_client.h"
#include "platform/settings_store.h"
#include "platform/sqlite_database.h"
#include "scheduler/time_value.h"
#include "testsupport/eventually.h"
#include "testsupport/program_run.h"
#include "testsupport/temp_home.h"

namespace bravik::scheduler {
namespace {

using namespace std::chrono_literals;

constexpr const char* kScheduler = BRAVIKM_PATH;
constexpr const char* kRecorder = RECORDER_PATH;
constexpr const char* kFakeTime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

class PassTest : public ::testing::Test {
protected:
    std::string tasksFolder() const { return m_home.file(".local/share/Bravik Tasks"); }
    std::string recordFile() const { return m_home.file("record.txt"); }

    // A task file that starts the recorder with the command line.
    void writeTask(const std::string& fileName, const std::string& schedules,
                   const std::string& commandLine, const std::string& program = kRecorder) {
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
        environment.push_back("LD_PRELOAD=" + std::string(kFakeTime));
        environment.push_back("FAKETIME=@" + fakeTime);
        environment.push_back("BRAVIK_RECORD_FILE=" + recordFile());
        // The sanitizer runtime wants to come first; libfaketime only wraps clock calls.
        environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0");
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
        std::vector<std::string> lines;
        for (auto deadline = std::chrono::steady_clock::now() + 5s;
             lines.size() < expected && std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(10ms)) {
            lines = recordedLines();
        }
        return lines;
    }

    std::vector<std::string> recordedLines() const {
        std::vector<std::string> lines;
        std::ifstream file(recordFile());
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    std::optional<CalendarTime> scheduledTime() const {
        const auto store = platform::SettingsStore::openDefault();
        const auto value = store.read(settings::Hive::LocalMachine, settings::kBravikKey,
                                      settings::kScheduledTime);
        if (!value) {
            return std::nullopt;
        }
        EXPECT_EQ(value->data.size(), 8u);
        TimeValue time = 0;
        for (int i = 7; i >= 0; --i) {
            time = time << 8 | value->data[static_cast<std::size_t>(i)];
        }
        return toCalendarTime(time);
    }

    void storeScheduledTime(const CalendarTime& time) {
        const TimeValue value = toTimeValue(time);
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < 8; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
        platform::SettingsStore::openDefault().write(settings::Hive::LocalMachine,
                                                     settings::kBravikKey, settings::kScheduledTime,
                                                     settings::Value::binary(bytes));
    }

    std::vector<platform::NotificationEntry> notifications() const {
        return platform::NotificationClient().list();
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

bool sameMinute(const CalendarTime& a, const CalendarTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && b.second == 0 && b.millisecond == 0;
}

TEST_F(PassTest, FirstRunStartsNothingAndRegistersTheNextWakeUp) {
    writeTask("Morning.task", R"(<schedule minutes="0" hours="8"/>)", "morning");
    EXPECT_EQ(runPass("2009-03-02 10:30:10"), 0);

    EXPECT_TRUE(recorded(0).empty());
    const auto stored = scheduledTime();
    ASSERT_TRUE(stored);
    EXPECT_TRUE(sameMinute({2009, 3, 3, 8, 0, 0, 0}, *stored));
    const auto entries = notifications();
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

    EXPECT_EQ(recorded(1), std::vector<std::string>{"hourly\t8:00 AM"});
    EXPECT_TRUE(sameMinute({2009, 3, 3, 8, 0, 0, 0}, *scheduledTime()));
}

TEST_F(PassTest, AStoredTimeLaterThanNowCountsFromNow) {
    writeTask("Morning.task", R"(<schedule minutes="0" hours="8"/>)", "morning");
    storeScheduledTime(CalendarTime{2009, 3, 1, 8, 0, 0, 0});
    // The clock was set back two days: the stored wake-up lies in the future.
    EXPECT_EQ(runPass("2009-02-27 10:30:00"), 0);
    EXPECT_TRUE(recorded(0).empty());
    EXPECT_TRUE(sameMinute({2009, 2, 28, 8, 0, 0, 0}, *scheduledTime()));
}

TEST_F(PassTest, AWakeUpInTheCalendarsLastYearIsRegistered) {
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
    writeTask("Off.task.disabled", due, "disabled");
    std::filesystem::create_directories(tasksFolder() + "/Folder.task");
    m_home.write(".local/share/Bravik Tasks/Broken.task", "<task appname=");
    writeTask("Missing.task", due, "x", m_home.file("no-such-program"));
    storeScheduledTime(CalendarTime{2009, 3, 2, 8, 0, 0, 0});
    EXPECT_EQ(runPass("2009-03-02 08:00:30", {"BRAVIK_RECORD_PID=1"}), 0);

    // The recorders run side by side and may write in any order; their process ids tell the
    // order in which the pass started them (A sorts before b in code-unit order).
    std::map<long, std::string> started;
    for (const std::string& line : recorded(2)) {
        const auto tab = line.find('\t');
        started.emplace(std::stol(line.substr(0, tab)), line.substr(tab + 1));
    }
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started.begin()->second, "A");
    EXPECT_EQ(started.rbegin()->second, "b");
    const auto messages = logMessages();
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
    EXPECT_EQ(recorded(1), std::vector<std::string>{tasksFolder() + "/Upper.TASK"});
}

TEST_F(PassTest, NoFutureOccurrenceDeletesTheWakeUpAndItsNotifications) {
    writeTask("Past.task", R"(<schedule minutes="0" hours="8" years="2008"/>)", "past");
    EXPECT_EQ(runPass("2009-03-02 10:30:00"), 0);
    ASSERT_TRUE(notifications().empty());
    platform::NotificationClient client;
    client.addTime({2009, 3, 3, 8, 0, 0}, kScheduler, "");
    client.addEvent(1, kScheduler, "");
    client.addEvent(1, "/usr/bin/other", "");
    storeScheduledTime(CalendarTime{2009, 3, 2, 8, 0, 0, 0});

    EXPECT_EQ(runPass("2009-03-02 10:30:00"), 0);
    EXPECT_FALSE(scheduledTime());
    const auto entries = notifications();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].program, "/usr/bin/other");
}

TEST_F(PassTest, APassWhileAnotherRunsExitsWith183) {
    writeTask("Morning.task", R"(<schedule minutes="0" hours="8"/>)", "morning");
    const std::string lockPath = m_home.file("run/bravik/bravikm.lock");
    // The runtime folder must be the user's alone, as the programs make it.
    ASSERT_EQ(mkdir(m_home.file("run/bravik").c_str(), 0700), 0);
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    EXPECT_EQ(runPass("2009-03-02 10:30:00"), 183);
    close(fd);
    EXPECT_FALSE(scheduledTime());
    EXPECT_TRUE(logMessages().empty());
}

TEST_F(PassTest, AStartThatMeetsARunningPassHasItRunOnceMore) {
    writeTask("Morning.task", R"(<schedule minutes="0" hours="8"/>)", "morning");
    ASSERT_EQ(runPass("2009-03-02 10:30:00"), 0);
    // A write transaction on the settings store holds the next pass inside its lock: it
    // registers its time entry and then waits to write "Scheduled time".
    std::optional<platform::SqliteDatabase> holder;
    holder.emplace(platform::SettingsStore::defaultPath(), platform::Schema{});
    std::optional<platform::Transaction> writing;
    writing.emplace(*holder, platform::TransactionKind::Write);
    platform::NotificationClient().clear(notifications().at(0).handle);
    std::filesystem::create_directories(m_home.file("first"));
    auto first = std::async(std::launch::async, [&] {
        return runPass("2009-03-02 10:31:00", {}, m_home.file("first"));
    });
    ASSERT_TRUE(testsupport::eventually(
        [&] {
            const auto entries = notifications();
            return std::any_of(entries.begin(), entries.end(), [](const auto& entry) {
                return entry.trigger == platform::TriggerType::Time;
            });
        },
        10s));

    // Meanwhile a task comes due earlier, and the wake-up that its change makes meets the
    // running pass.
    writeTask("Soon.task", R"(<schedule minutes="0" hours="11"/>)", "soon");
    EXPECT_EQ(runPass("2009-03-02 10:31:10"), 183);
    writing.reset();
    holder.reset();
    EXPECT_EQ(first.get(), 0);

    // The running pass ran once more, saw the new task, and registered its wake-up instead.
    EXPECT_TRUE(sameMinute({2009, 3, 2, 11, 0, 0, 0}, *scheduledTime()));
    const auto entries = notifications();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].start, (platform::LocalDateTime{2009, 3, 2, 11, 0, 0}));
    EXPECT_EQ(entries[1].trigger, platform::TriggerType::Event);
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
    EXPECT_EQ(runPass("2009-03-02 08:00:30"), 0);

    EXPECT_EQ(recorded(1), std::vector<std::string>{"morning"});
    const auto messages = logMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("Can't remove previous user notification ", 0), 0u) << messages[0];
    EXPECT_EQ(messages[1].rfind("Application execution failed ", 0), 0u) << messages[1];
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
        std::filesystem::remove_all(m_home.file(".local"));
        std::filesystem::remove_all(m_home.file(".config"));
        std::filesystem::remove(recordFile());
        writeTask("Morning.task", R"(<schedule minutes="0" hours="8"/>)", "morning");
        // A task that does not load, so that the pass has something to log.
        m_home.write(".local/share/Bravik Tasks/Broken.task", "<task appname=");
        storeScheduledTime(CalendarTime{2009, 3, 2, 8, 0, 0, 0});
        platform::NotificationClient().addEvent(1, "/usr/bin/other", "");
        platform::ErrorLog::open(platform::ErrorLog::defaultPath());
        m_home.write(c.store, std::string(8192, '\x5a'));

        const auto run = runPassProgram("2009-03-02 08:00:30");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.err.find(m_home.file(c.store) + " is damaged"), std::string::npos) << run.err;
        EXPECT_EQ(recorded(c.taskRuns ? 1 : 0).size(), c.taskRuns ? 1u : 0u);
        EXPECT_TRUE(sameMinute({2009, 3, 3, 8, 0, 0, 0}, *scheduledTime()));
        const auto entries = notifications();
        EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                                [](const auto& entry) { return entry.program == kScheduler; }),
                  2);
        // The order of the two depends on when the pass opens the store.
        auto messages = logMessages();
        std::sort(messages.begin(), messages.end());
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
    EXPECT_EQ(notifications().size(), 2u);
    EXPECT_TRUE(scheduledTime());
    const auto messages = logMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Application execution failed ", 0), 0u) << messages[0];
}

}  // namespace
}  // namespace bravik::scheduler
