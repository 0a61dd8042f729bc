// companion_launch_test.cpp - finding and starting the scheduler and the reminder, with a
// recording program standing in for them.
#include "editing/companion_launch.h"

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "common/faults.h"
#include "editing/test_alarm.h"
#include "platform/user_folders.h"
#include "testsupport/fault_code.h"
#include "testsupport/temp_home.h"

namespace bravik::editing {
namespace {

// Values under HKEY_LOCAL_MACHINE kBravikKey, as the settings store returns them.
class FakeSettings : public settings::Reader {
public:
    // std::less<> lets read() look up its string_view without building a std::string.
    std::map<std::string, settings::Value, std::less<>> values;

    // Another hive or key finds nothing, even for a name that is in the map. Code that asks in the
    // wrong place therefore gets the fallback path, and the test's comparison with the override
    // fails.
    std::optional<settings::Value> read(settings::Hive hive, std::string_view key,
                                        std::string_view name) const override {
        const auto found = values.find(name);
        if (hive != settings::Hive::LocalMachine || key != settings::kBravikKey ||
            found == values.end()) {
            return std::nullopt;
        }
        return found->second;
    }
};

// A file that is missing gives an empty string, not an error; waitForRecord relies on this while
// the recorder has not written yet.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// The final "/" is kept, so a program name can be appended directly: "/a/b/test" gives "/a/b/".
std::string folderOfThisProgram() {
    const std::string path = platform::modulePath();
    return path.substr(0, path.rfind('/') + 1);
}

class CompanionLaunchTest : public testing::Test {
protected:
    // Both programs are the recorder until a test puts another path in the map.
    void SetUp() override {
        m_settings.values[std::string(settings::kSchedulerPath)] =
            settings::Value::string(RECORDER_PATH);
        m_settings.values[std::string(settings::kReminderPath)] =
            settings::Value::string(RECORDER_PATH);
    }

    // The recorder's line, once it has written it; it runs on its own after startScheduler. The
    // file exists a moment before its line is in it.
    std::string waitForRecord() const {
        // After the deadline the text read so far is returned, so the caller's comparison fails
        // instead of the test hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::string record = readFile(m_record);
        // The newline marks a finished record. A start without arguments records the newline
        // alone, so a file that is still empty is not taken for one.
        while (!record.ends_with('\n') && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            record = readFile(m_record);
        }
        return record;
    }

    // Lists folders as well as files, so an empty result shows that a TestAlarm took its private
    // folder away and not just the copy in it.
    std::vector<std::string> temporaryEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_home.file("tmp"))) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // The order of these members matters: the record's path is made from the home, and the
    // environment variable that hands it to the recorder from that path.
    testsupport::TempHome m_home;
    const std::string m_record = m_home.file("record");
    testsupport::ScopedEnvironment m_recordFile{"BRAVIK_RECORD_FILE", m_record};
    FakeSettings m_settings;
};

TEST_F(CompanionLaunchTest, ProgramPathsComeFromUsableOverridesOrLieNextToTheConsole) {
    const std::string longPath(272, 'x');  // one code unit too long for the scheduler's buffer
    const struct {
        const char* label;
        std::optional<settings::Value> value;
        std::string scheduler;
        std::string reminder;
    } kCases[] = {
        {"absent", std::nullopt, folderOfThisProgram() + "bravikm",
         folderOfThisProgram() + "reminder"},
        {"a string", settings::Value::string("/opt/x/prog"), "/opt/x/prog", "/opt/x/prog"},
        {"a DWORD", settings::Value::dword(7), folderOfThisProgram() + "bravikm",
         folderOfThisProgram() + "reminder"},
        {"empty", settings::Value::string(""), folderOfThisProgram() + "bravikm",
         folderOfThisProgram() + "reminder"},
        {"272 code units", settings::Value::string(longPath), folderOfThisProgram() + "bravikm",
         longPath},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        FakeSettings settings;
        if (c.value) {
            // Both names get the same value, so the last case shows that the length limit holds
            // for the scheduler alone: the reminder's path of 272 characters is used as it is.
            settings.values[std::string(settings::kSchedulerPath)] = *c.value;
            settings.values[std::string(settings::kReminderPath)] = *c.value;
        }
        EXPECT_EQ(schedulerProgramPath(settings), c.scheduler);
        EXPECT_EQ(reminderProgramPath(settings), c.reminder);
    }
}

TEST_F(CompanionLaunchTest, StartSchedulerStartsItWithoutArgumentsAndLeavesNoChildBehind) {
    startScheduler(m_settings);
    EXPECT_EQ(waitForRecord(), "\n");
    // The scheduler was started through a process that has ended: it is nobody's child here.
    errno = 0;
    // With WNOHANG, waitpid would return 0 for a child that still runs and a pid for one that has
    // ended. Only -1 with ECHILD shows that there is no child at all.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(CompanionLaunchTest, StartSchedulerFailsWithTheSystemErrorOfTheStart) {
    m_home.write("not-executable", "#!/bin/sh\n");
    std::filesystem::create_directories(m_home.file("folder"));
    // The scheduler is started through another process, yet the error of starting the program
    // itself must reach the caller: ENOENT for a missing file, EACCES for a file without execute
    // permission and for a folder.
    const struct {
        std::string program;
        faults::FaultCode code;
    } kCases[] = {
        {m_home.file("missing"), faults::codeFromSystemError(ENOENT)},
        {m_home.file("not-executable"), faults::codeFromSystemError(EACCES)},
        {m_home.file("folder"), faults::codeFromSystemError(EACCES)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.program);
        m_settings.values[std::string(settings::kSchedulerPath)] =
            settings::Value::string(c.program);
        EXPECT_EQ(testsupport::faultCodeOf([&] { startScheduler(m_settings); }), c.code);
    }
}

TEST_F(CompanionLaunchTest, TestAlarmRunsTheReminderOnAPrivateCopyNamedAfterTheAlarm) {
    const std::string tmp = m_home.file("tmp");
    // The two long names lie on either side of the limit of 255 bytes: 250 + 5 for ".task" just
    // fits, 251 + 5 = 256 does not and becomes "test.task". The dot in "tea.time" shows that the
    // suffix is appended and replaces nothing. The name with a NUL is built with its length, since
    // a plain literal would end at the "a".
    const struct {
        std::string name;
        std::string file;
    } kCases[] = {
        {"Wake up", "Wake up.task"},
        {"tea.time", "tea.time.task"},
        {"", "test.task"},
        {std::string(250, 'x'), std::string(250, 'x') + ".task"},
        {std::string(251, 'x'), "test.task"},
        {"a/b", "test.task"},
        {std::string("a\0b", 3), "test.task"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        // Without this, a reminder that recorded nothing could pass on the record of the case
        // before.
        std::filesystem::remove(m_record);
        {
            // The block drops the alarm before the temporary folder is looked at below. The record
            // lies outside that folder and outlives it.
            TestAlarm test(taskdoc::TaskDocument::create(), c.name, m_settings);
            test.wait();
            EXPECT_TRUE(test.finished());
        }
        const std::string record = readFile(m_record);
        // The recorder puts a tab between arguments, so the space in "Wake up" shows that the path
        // arrived as one argument.
        const std::string prefix = "-ns\t" + tmp + "/bravik-test-";
        ASSERT_EQ(record.compare(0, prefix.size(), prefix), 0) << record;
        EXPECT_TRUE(record.ends_with("/" + c.file + "\n")) << record;
        // The first "/" after the prefix must be the one right before the file name. The 2 stands
        // for that "/" and the final newline: a record of 50 characters ending in "test.task" (9)
        // has it at 50 - 9 - 2 = 39.
        EXPECT_EQ(record.find('/', prefix.size()), record.size() - c.file.size() - 2)
            << "the copy is directly inside the private folder: " << record;
        EXPECT_TRUE(temporaryEntries().empty());
    }
}

TEST_F(CompanionLaunchTest, TestAlarmHandsTheReminderTheDocumentInAFolderOnlyTheUserEnters) {
    // A stand-in reminder that keeps what it was given: the document and its folder's mode.
    const std::string copy = m_home.file("copy");
    m_home.write("reminder", "#!/bin/sh\ncp \"$2\" \"" + copy +
                                 "\" && stat -c %a \"${2%/*}\" > \"" + copy + ".mode\"\n");
    // The script must be executable, or the start would fail with EACCES.
    chmod(m_home.file("reminder").c_str(), 0700);
    m_settings.values[std::string(settings::kReminderPath)] =
        settings::Value::string(m_home.file("reminder"));
    auto document = taskdoc::TaskDocument::create();
    document.setAppName("/usr/bin/reminder");
    document.setCommandLine("-t $(Time) $(Taskpath)");
    document.replaceReminder({.message = "Wake up"});

    // The temporary lives until the end of this statement, so the copy is still there while the
    // script reads it and is gone before the checks below.
    TestAlarm(document, "Wake", m_settings).wait();
    EXPECT_EQ(readFile(copy), document.serialize());
    EXPECT_EQ(readFile(copy + ".mode"), "700\n");
    EXPECT_TRUE(temporaryEntries().empty());
}

TEST_F(CompanionLaunchTest, TestAlarmDoesNotWaitAndIsReapedOnceItRangOrEndedWhenDropped) {
    // A stand-in reminder that rings until it is told to stop by the file "dismiss".
    const std::string dismiss = m_home.file("dismiss");
    m_home.write("reminder",
                 "#!/bin/sh\nwhile [ ! -e \"" + dismiss + "\" ]; do sleep 0.05; done\n");
    chmod(m_home.file("reminder").c_str(), 0700);
    m_settings.values[std::string(settings::kReminderPath)] =
        settings::Value::string(m_home.file("reminder"));

    auto test = std::make_unique<TestAlarm>(taskdoc::TaskDocument::create(), "A", m_settings);
    // Taken while the object exists, for the look into /proc after the reminder has been reaped.
    const pid_t pid = test->reminderPid();
    // The constructor has returned while the script still loops, since nothing has made "dismiss"
    // yet.
    EXPECT_FALSE(test->finished());
    EXPECT_TRUE(std::filesystem::exists(test->taskPath()));
    m_home.write("dismiss", "");
    pollfd end{test->endDescriptor(), POLLIN, 0};
    // poll returns 1 when the descriptor is ready and 0 after 20 seconds, so a missed end fails
    // the test instead of blocking it.
    ASSERT_EQ(poll(&end, 1, 20000), 1) << "the end of the reminder was not seen";
    EXPECT_TRUE(test->finished());
    // Reaped: no zombie is left under its pid.
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid)));
    test.reset();
    EXPECT_TRUE(temporaryEntries().empty());

    // One dropped while it rings is ended and reaped with its copy.
    std::filesystem::remove(dismiss);
    // With "dismiss" removed, this reminder would ring on without end, so only the drop can stop
    // it.
    test = std::make_unique<TestAlarm>(taskdoc::TaskDocument::create(), "B", m_settings);
    const pid_t ringing = test->reminderPid();
    test.reset();
    // Looked at right after the drop with no waiting, so the destructor itself must have ended and
    // reaped the process.
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(ringing)));
    EXPECT_TRUE(temporaryEntries().empty());
}

TEST_F(CompanionLaunchTest, TestAlarmWithoutAReminderFailsAndLeavesNothingBehind) {
    m_settings.values[std::string(settings::kReminderPath)] =
        settings::Value::string(m_home.file("missing"));
    // The constructor throws after the folder and the copy were made. ~TestAlarm does not run
    // then, but members already built are destroyed, and that removes both.
    EXPECT_EQ(testsupport::faultCodeOf(
                  [&] { TestAlarm(taskdoc::TaskDocument::create(), "A", m_settings); }),
              faults::codeFromSystemError(ENOENT));
    EXPECT_TRUE(temporaryEntries().empty());
}

}  // namespace
}  // namespace bravik::editing
