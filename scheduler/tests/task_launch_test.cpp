// task_launch_test.cpp - macro expansion of command lines, and what a started program receives.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "common/faults.h"
#include "platform/command_line.h"
#include "scheduler/task_launch.h"
#include "testsupport/temp_home.h"

namespace bravik::scheduler {
using taskdoc::CalendarTime;
using taskdoc::TimeValue;
using taskdoc::toTimeValue;

namespace {

using namespace std::chrono_literals;

// 2009-03-02 07:30, a Monday.
const TimeValue kScheduled = toTimeValue(CalendarTime{2009, 3, 2, 7, 30, 0, 0});

// An unknown name, an unclosed "$(" and a lone dollar sign stay as they are, and macro names match
// in any letter case. Inside the quotes a double quote or backslash gains a backslash, so the path
// /a"b\c becomes "/a\"b\\c".
TEST(ExpandCommandLineTest, ReplacesEachMacroByOneQuotedWord) {
    const struct {
        const char* commandTemplate;
        const char* taskPath;
        const char* expanded;
    } kCases[] = {
        {"-t $(Time) $(Taskpath)", "/home/u/Bravik Tasks/Alarm 1.task",
         R"(-t "7:30 AM" "/home/u/Bravik Tasks/Alarm 1.task")"},
        {"$(DATE) $(date)", "/t", R"("3/2/2009" "3/2/2009")"},
        // A path shorter than the macro it replaces: the scan goes on right after the insert.
        {"$(Taskpath)$(Time)", "/t", R"("/t""7:30 AM")"},
        // Inserted text is never scanned again.
        {"$(Taskpath)", "/x/$(Date).task", R"("/x/$(Date).task")"},
        {"cost $5 $(Other) $( $", "/t", "cost $5 $(Other) $( $"},
        {"", "/t", ""},
        {R"(say $(Taskpath))", R"(/a"b\c)", R"(say "/a\"b\\c")"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.commandTemplate);
        EXPECT_EQ(expandCommandLine(c.commandTemplate, c.taskPath, kScheduled, "en_US"),
                  c.expanded);
    }
}

TEST(ExpandCommandLineTest, DatesAndTimesFollowTheLocale) {
    // The same instant as in the en_US cases: 2 March turns from 3/2/2009 into 2.3.2009, and 7:30
    // AM into 07:30.
    EXPECT_EQ(expandCommandLine("$(Date) $(Time)", "/t", kScheduled, "de_DE"),
              R"("2.3.2009" "07:30")");
}

TEST(ExpandCommandLineTest, ExpandedWordsSplitBackIntoSingleArguments) {
    // Spaces, quotes and macro text in one path: if quoting and splitting disagreed on any of
    // them, the last word would not come back equal to the path.
    const std::string path = R"(/home/u/My "Tasks"/Alarm $(Date) 1.task)";
    const auto words = platform::splitCommandLine(
        expandCommandLine("-t $(Time) $(Taskpath)", path, kScheduled, "en_US"));
    EXPECT_EQ(words, (std::vector<std::string>{"-t", "7:30 AM", path}));
}

TEST(RunTaskTest, TheProgramReceivesTheTaskPathAsOneArgument) {
    testsupport::TempHome home;
    const std::string record = home.file("record.txt");
    // Both variables must be set before runTask, which takes neither a record path nor a locale.
    // LC_ALL fixes the time at the "7:30 AM" expected below.
    testsupport::ScopedEnvironment recordFile("BRAVIK_RECORD_FILE", record);
    testsupport::ScopedEnvironment language("LC_ALL", "en_US.UTF-8");
    const std::string path = home.file("Bravik Tasks/Alarm $(Date) 1.task");
    runTask(path, kScheduled, taskdoc::Task(RECORDER_PATH, "-t $(Time) $(Taskpath)", {}));

    std::string line;
    // The program writes its record in its own time, so the file is polled every 10 ms for up to 5
    // s. On a timeout the line stays empty and the comparison below fails.
    for (auto deadline = std::chrono::steady_clock::now() + 5s;
         line.empty() && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(10ms)) {
        // Opened afresh each round, since the file may not exist yet; a failed open leaves the
        // line empty and the loop goes on.
        std::ifstream file(record);
        std::getline(file, line);
    }
    EXPECT_EQ(line, "-t\t7:30 AM\t" + path);
}

TEST(RunTaskTest, AProgramThatCannotStartFailsWithTheSystemError) {
    testsupport::TempHome home;
    const struct {
        std::string program;
        int error;
    } kCases[] = {
        {"", ENOENT},
        {home.file("missing"), ENOENT},
        {"bravik-no-such-program", ENOENT},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.program);
        try {
            runTask(home.file("t.task"), kScheduled, taskdoc::Task(c.program, "x", {}));
            // Reached only when runTask returns without throwing. It records a failure but does
            // not end the test, so the remaining programs are still tried.
            ADD_FAILURE() << "started";
        } catch (const faults::W32Fault& fault) {
            EXPECT_EQ(fault.systemError(), c.error);
        }
    }
}

}  // namespace
}  // namespace bravik::scheduler
