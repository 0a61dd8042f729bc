// describe_command_test.cpp - "bravikctl describe" run as a program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/program_run.h"
#include "testsupport/temp_home.h"

namespace bravik {
namespace {

// Runs the bravikctl program with "describe" and compares its exit code and output with fixed
// text. The fixture puts "describe" in front of a test's arguments and runs the program in a
// temporary home, where writeTask can place a task document. A schedule reaches the program either
// as attributes after --schedule or inside such a document, and the locale comes from --locale or
// from the environment. Success is exit code 0 with the description on standard output, while the
// failing cases expect 1 or 2.
class DescribeCommandTest : public testing::Test {
protected:
    // Entries of environment are NAME=value strings for this one run. Tests that leave them out
    // pass --locale whenever they compare a description.
    testsupport::ProgramRun bravikctl(const std::vector<std::string>& args,
                                      const std::vector<std::string>& environment = {}) const {
        std::vector<std::string> words{"describe"};
        words.insert(words.end(), args.begin(), args.end());
        return testsupport::runProgram(BRAVIKCTL_PATH, words, m_home.path(), environment);
    }

    // The file name is fixed, so a test has one document at a time. The schedules text is inserted
    // unescaped and must already be XML elements.
    std::string writeTask(const std::string& schedules) const {
        m_home.write("Task.task", R"(<task appname="/bin/true"><schedules>)" + schedules +
                                      "</schedules></task>");
        return m_home.file("Task.task");
    }

    testsupport::TempHome m_home;
};

// The comparison is exact, down to the line end. Day 0 is Sunday: the en_GB case asks for days 0,1
// and expects "Mon,Sun", because the British week begins on Monday.
TEST_F(DescribeCommandTest, DescribesAScheduleInTheLocalesWordsAndFormats) {
    const struct {
        std::vector<std::string> args;
        std::string printed;
    } kCases[] = {
        {{"--schedule", "minutes=0 hours=8 daysOfWeek=1-5", "--locale", "en_US"},
         "8:00 AM on weekdays\n"},
        {{"--schedule", "", "--locale", "en_US"}, "every minute\n"},
        {{"--locale", "en_US", "--schedule", "minutes=0,30 hours=9-17 days=1,15 years=2010,2011"},
         "minutes: 0 and 30 hours: 9 AM-5 PM on the 1 and 15 of every month during the 2010 and "
         "2011\n"},
        // en_GB has no satellite of the console: English words, British formats and week.
        {{"--schedule", "minutes=0 hours=8 daysOfWeek=0,1", "--locale", "en_GB"},
         "08:00 Mon,Sun\n"},
        // The console's German satellite.
        {{"--schedule", "minutes=0 hours=8 daysOfWeek=1-5", "--locale", "de_DE"},
         "08:00 montags bis freitags\n"},
        {{"--schedule", "minutes=0,30 hours=9-17 days=1,15 years=2010,2011", "--locale", "de_DE"},
         "Minuten: 0 und 30 Stunden: 09 Uhr-17 Uhr am Tag 1 und 15 jedes Monats im Jahr 2010 und "
         "2011\n"},
    };
    for (const auto& c : kCases) {
        // Each case has two options with one value each, so elements 1 and 3 are the schedule and
        // the locale, in whichever order.
        SCOPED_TRACE(c.args[1] + " " + c.args[3]);
        const auto run = bravikctl(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.printed);
    }
}

TEST_F(DescribeCommandTest, DefaultsToTheUsersLocale) {
    const struct {
        const char* environment;
        const char* printed;
    } kCases[] = {
        {"LC_ALL=de_DE.UTF-8", "08:00 am Wochenende\n"},
        {"LC_ALL=en_US.UTF-8", "8:00 AM at weekends\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.environment);
        // LC_ALL outranks the other two variables, and emptying them keeps the locale of the
        // machine that runs the tests out of the result. Days 0 and 6 are Sunday and Saturday,
        // hence the weekend wording.
        const auto run = bravikctl({"--schedule", "minutes=0 hours=8 daysOfWeek=0,6"},
                                   {c.environment, "LC_MESSAGES=", "LANG="});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.printed);
    }
}

TEST_F(DescribeCommandTest, DescribesEveryScheduleOfATaskDocument) {
    // Covers three forms: a group of days with a name, a single date (day, month and year all
    // fixed), and no attributes, which restricts nothing and so reads "every minute". The output
    // has one line per schedule, in document order.
    const std::string file = writeTask(R"(<schedule minutes="0" hours="8" daysOfWeek="1-5"/>)"
                                       R"(<schedule minutes="0" hours="8" days="25" months="12")"
                                       R"( years="2010"/><schedule/>)");
    const auto run = bravikctl({file, "--locale", "en_US"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "8:00 AM on weekdays\n8:00 AM 12/25/2010\nevery minute\n");
}

TEST_F(DescribeCommandTest, DescribesADateThatDoesNotExistAsWrittenAndNeverOccurring) {
    const std::string file =
        writeTask(R"(<schedule minutes="0" hours="8"/>)"
                  R"(<schedule minutes="0" hours="8" days="31" months="4" years="2011"/>)");
    const auto fromFile = bravikctl({file, "--locale", "en_US"});
    // An impossible date such as April 31 is described, not refused, so the exit code stays 0. A
    // value outside its range, such as hours="24", exits with 2 instead.
    EXPECT_EQ(fromFile.exitCode, 0);
    EXPECT_EQ(fromFile.out, "8:00 AM\n8:00 AM on 4/31/2011, a date that never occurs\n");

    // 2011 is not a leap year. Minutes and hours are left out, so the line starts with "every
    // minute".
    const auto fromSchedule =
        bravikctl({"--schedule", "days=29 months=2 years=2011", "--locale", "en_US"});
    EXPECT_EQ(fromSchedule.exitCode, 0);
    EXPECT_EQ(fromSchedule.out, "every minute on 2/29/2011, a date that never occurs\n");
}

TEST_F(DescribeCommandTest, ALocaleThatIcuCannotRepresentIsAFailureNotACrash) {
    // The bad name arrives by option, by LC_ALL, and by LANG. The last case empties LC_ALL and
    // LC_MESSAGES, because an empty variable counts as unset and the lookup moves on to the next.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> environment;
    } kCases[] = {
        {{"--locale", "aaaaaaaaaaaa"}, {}},
        {{}, {"LC_ALL=aaaaaaaaaaaa", "LC_MESSAGES=", "LANG="}},
        {{}, {"LC_ALL=", "LC_MESSAGES=", "LANG=aaaaaaaaaaaaaaaaaaaa_DE.UTF-8"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c.args) + testing::PrintToString(c.environment));
        std::vector<std::string> args{"--schedule", "minutes=0 hours=8"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = bravikctl(args, c.environment);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        // This text is expected on standard output, unlike the messages in
        // RefusesBadArgumentsAndInvalidSchedules, which go to standard error.
        EXPECT_EQ(run.out, "Invalid argument\n");
    }
}

TEST_F(DescribeCommandTest, RefusesBadArgumentsAndInvalidSchedules) {
    // Must be written before the table, whose cases use its path. 24 is one past the last valid
    // hour.
    const std::string invalid = writeTask(R"(<schedule hours="24"/>)");
    // Exit code 2 marks wrong arguments or an invalid schedule, even one read from a file. Exit
    // code 1 marks a target that cannot be used: an unknown name, a folder or a missing file.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } kCases[] = {
        {{}, 2, "give either FILE or --schedule"},
        {{invalid, "--schedule", "hours=1"}, 2, "give either FILE or --schedule"},
        {{"--schedule", "minutes=60"}, 2, "invalid minutes '60': 0 to 59"},
        {{"backup"}, 1, "bravikctl describe: no task or alarm named 'backup'\n"},
        {{m_home.path()}, 1, "is a folder, not a file."},
        {{"--schedule", "seconds=1"}, 2, "bad schedule attribute 'seconds=1'"},
        {{"--schedule", "hours=1", "--locale"}, 2, "--locale needs a value"},
        {{"--schedule", "hours=1", "--count", "2"}, 2, "unexpected argument '--count'"},
        {{"a.task", "b.task"}, 2, "unexpected argument 'b.task'"},
        {{invalid}, 2, "invalid hours '24': 0 to 23"},
        {{m_home.file("missing.task")}, 1, "bravikctl describe: "},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto run = bravikctl(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, "");
        EXPECT_THAT(run.err, testing::HasSubstr(c.message));
    }
}

TEST_F(DescribeCommandTest, HelpDescribesTheUsage) {
    const auto run = bravikctl({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(run.out, testing::HasSubstr("Usage: bravikctl describe FILE [--locale LOCALE]"));
}

}  // namespace
}  // namespace bravik
