// reminder_options_test.cpp - the reminder's command line, its title and the arguments a
// snoozed run is started with again.
#include "reminder/reminder_options.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/command_line.h"

namespace bravik::reminder {
namespace {

using Arguments = std::vector<std::string>;

// Feeds tables of command lines and paths to the reminder's parser and pins down each result. The
// same line goes through ReminderOptions::parse, which throws on malformed input, and through
// prepareRun, which falls back to an empty run instead of passing the failure on. infoRequestOf
// judges a line separately, before an alarm would start, and is stricter about unknown options
// than parse. The last test joins arguments into one string and splits them again, the way a
// snoozed run travels. Each row is traced by its joined line or path, so a failure names its case.
std::string describe(const Arguments& arguments) {
    return platform::joinCommandLine(arguments);
}

}  // namespace

// The title is the time text, a space and the task's name; the space stays when only the time is
// missing (" y") and goes when there is no path ("12"). A repeated option appends its value, so
// "-t 1 -t 2" gives "12". "-t=" already has its (empty) value, so the following "07:30" belongs to
// the path.
TEST(ReminderOptionsTest, ParsesTheOptionsAndTheTaskPath) {
    const struct {
        Arguments arguments;
        const char* time;
        const char* path;
        bool noSnooze;
        const char* title;
    } kCases[] = {
        // As the scheduler starts an alarm: the time and the path one argument each.
        {{"-t", "7:00 AM", "/home/u/.local/share/Bravik Tasks/Alarm 1.task"},
         "7:00 AM",
         "/home/u/.local/share/Bravik Tasks/Alarm 1.task",
         false,
         "7:00 AM Alarm 1"},
        // A path split into words is joined again with single spaces.
        {{"-t", "07:30", "/home/u/Bravik", "Tasks/Wake", "up.task"},
         "07:30",
         "/home/u/Bravik Tasks/Wake up.task",
         false,
         "07:30 Wake up"},
        {{"-t=07:30", "/x.task"}, "07:30", "/x.task", false, "07:30 x"},
        {{"-t:07:30", "/x.task"}, "07:30", "/x.task", false, "07:30 x"},
        {{"-time", "07:30", "/x.task"}, "07:30", "/x.task", false, "07:30 x"},
        {{"-t=", "07:30", "x.task"}, "", "07:30 x.task", false, " 07:30 x"},
        {{"-t", "-ns", "/y.task"}, "", "/y.task", true, " y"},
        {{"-t", "1", "-t", "2"}, "12", "", false, "12"},
        {{"-ns", "/tmp/test.task"}, "", "/tmp/test.task", true, " test"},
        // A test of the console's: its copy is named after the alarm.
        {{"-ns", "/tmp/bravik-test-Ab1cD2/Wake up.task"},
         "",
         "/tmp/bravik-test-Ab1cD2/Wake up.task",
         true,
         " Wake up"},
        {{"-x", "/y.task"}, "", "/y.task", false, " y"},
        {{}, "", "", false, ""},
        {{"-t", "\"7:30 AM\"", "/a.task"}, "7:30 AM", "/a.task", false, "7:30 AM a"},
        {{"-t=\"7:30\"/b.task"}, "7:30", "/b.task", false, "7:30 b"},
        // An empty argument is an empty value; a lone '-' inside the line is a nameless option.
        {{"-t", "", "/a.task"}, "", "/a.task", false, " a"},
        {{"-", "-ns", "/a.task"}, "", "/a.task", true, " a"},
        // Text after the path never counts as an option.
        {{"/a b.task", "-ns"}, "", "/a b.task -ns", false, " a b"},
        {{"-t", "8", "-NS", "/a"}, "8", "/a", false, "8 a"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(describe(c.arguments));
        const ReminderOptions options = ReminderOptions::parse(c.arguments);
        EXPECT_EQ(options.timeText, c.time);
        EXPECT_EQ(options.taskPath, c.path);
        EXPECT_EQ(options.noSnooze, c.noSnooze);
        const RunStart start = prepareRun(c.arguments);
        EXPECT_EQ(start.title, c.title);
        // An empty path has to arrive as no path at all, not as an empty string; *c.path is the
        // terminating zero for "".
        EXPECT_EQ(start.parameters.taskPath,
                  *c.path ? std::optional<std::string>(c.path) : std::nullopt);
        EXPECT_EQ(start.parameters.noSnooze, c.noSnooze);
    }
}

// The texts are compared character by character, leading space included, so rewording a message in
// the parser means changing this table too.
TEST(ReminderOptionsTest, RefusesMalformedLinesAndTheRunGoesOnWithoutThem) {
    const struct {
        Arguments arguments;
        const char* text;
    } kCases[] = {
        {{"-x=1", "/y.task"}, " option \"_\" is not taken value"},
        {{"-ns:1"}, " option \"_\" is not taken value"},
        {{"-ns=", "/y.task"}, " option \"_\" is not taken value"},
        {{"-t", "\"7:30", "/y.task"}, "emty option prefix"},
        {{"-t", "1", "-"}, "emty option prefix"},
        {{"-"}, "emty option prefix"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(describe(c.arguments));
        try {
            ReminderOptions::parse(c.arguments);
            // Reached only when parse returns. ADD_FAILURE records the failure without leaving the
            // loop, so prepareRun is still checked for the row.
            ADD_FAILURE() << "parsed";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), c.text);
        }
        // Nothing parsed before the failure is used: no title, no document, snooze allowed.
        const RunStart start = prepareRun(c.arguments);
        EXPECT_EQ(start.title, "");
        EXPECT_EQ(start.parameters, CreationParameters{});
    }
}

// Differs from parse in both directions. parse drops an unknown "-NS" and goes on, while here it
// is a BadOption; parse throws on "-ns:1", while here it is None, since the option itself is the
// reminder's own. The help option counts in first place: after "-t 7:00" it is a BadOption.
TEST(ReminderOptionsTest, OnlyTheReminderOwnOptionsStartAnAlarm) {
    using R = InfoRequest;
    const struct {
        Arguments arguments;
        InfoRequest request;
    } kCases[] = {
        {{"--help"}, R::Usage},
        {{"-h", "/a.task"}, R::Usage},
        {{"--version"}, R::Version},
        {{"-help"}, R::BadOption},
        {{"--Help"}, R::BadOption},
        {{"-v"}, R::BadOption},
        {{"-?"}, R::BadOption},
        {{"--usage"}, R::BadOption},
        {{"-x", "/y.task"}, R::BadOption},
        {{"-x=1", "/y.task"}, R::BadOption},
        {{"-t", "8", "-NS", "/a"}, R::BadOption},
        {{"-ns", "-"}, R::BadOption},
        {{"-t", "7:00", "--help"}, R::BadOption},
        // The reminder's own options, their values, and whatever follows the path.
        {{}, R::None},
        {{"-t", "7:00 AM", "/a.task"}, R::None},
        {{"-t=07:30", "-time:1", "-ns", "/x.task"}, R::None},
        {{"-t", "-ns", "/y.task"}, R::None},
        {{"-ns:1"}, R::None},
        {{"/a b.task", "-x"}, R::None},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(describe(c.arguments));
        EXPECT_EQ(infoRequestOf(c.arguments), c.request);
    }
}

// The folder is cut first, so the dot in "/a.b/alarm" does not count. Then the last extension
// goes, "a.b.task" giving "a.b", unless the name starts with that dot, as ".task" does.
TEST(ReminderOptionsTest, TaskNamesDropTheFolderAndTheExtension) {
    const struct {
        const char* path;
        const char* name;
    } kCases[] = {
        {"/home/u/Bravik Tasks/Wake up.task", "Wake up"},
        {"alarm", "alarm"},
        {"/a.b/alarm", "alarm"},
        {"/x/.task", ".task"},
        {"/x/a.b.task", "a.b"},
        {"/x/", ""},
        {"x.", "x"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(taskNameOf(c.path), c.name);
    }
}

TEST(ReminderOptionsTest, ASnoozedRunGetsTheSameArgumentsBack) {
    const Arguments kRuns[] = {
        {"-t", "7:00 AM", "/home/u/.local/share/Bravik Tasks/Alarm \"1\".task"},
        {"-ns", "/tmp/bravik-x/test.task"},
        {"-t", "", "/a\\b c.task"},
        {},
    };
    for (const auto& arguments : kRuns) {
        SCOPED_TRACE(describe(arguments));
        // The notification service stores one string, so splitting has to undo joining exactly:
        // quotes, backslashes, spaces and the empty argument survive, and no arguments come back
        // as none rather than as one empty one.
        const Arguments restarted =
            platform::splitCommandLine(platform::joinCommandLine(arguments));
        EXPECT_EQ(restarted, arguments);
        EXPECT_EQ(ReminderOptions::parse(restarted), ReminderOptions::parse(arguments));
    }
}

}  // namespace bravik::reminder
