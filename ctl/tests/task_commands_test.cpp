// task_commands_test.cpp - "bravikctl next", "list" and "log" run as a program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error_log.h"
#include "taskdoc/time_value.h"
#include "testsupport/program_run.h"
#include "testsupport/temp_home.h"

namespace bravik {
namespace {

// Runs the bravikctl program against a temporary home and compares its exit code, output and error
// text with what is expected. The fixture writes task documents into the home's task folder and
// passes that home and a time zone to every run, so the results don't hang on the user's own files
// or zone. Schedule tests give a fixed --from where they expect certain times; runs without one
// use past years or a pattern, since they must hold on whatever day they run. The log test writes
// its entries through platform::ErrorLog in this process and has the program read them back.
class TaskCommandsTest : public testing::Test {
protected:
    // In UTC unless a zone is given, so that the offsets printed are known.
    testsupport::ProgramRun bravikctl(const std::vector<std::string>& args,
                                      const std::string& zone = "UTC") const {
        return testsupport::runProgram(BRAVIKCTL_PATH, args, m_home.path(), {"TZ=" + zone});
    }

    // The suffix of fileName carries the state: "Old.task.disabled" is listed as Old, disabled,
    // and "Broken.task" as Broken, enabled.
    void writeTask(const std::string& fileName, const std::string& content) const {
        m_home.write(".local/share/Bravik Tasks/" + fileName, content);
    }

    // GoogleTest builds a new fixture object for each test, so no test sees another's files. The
    // checks for an empty list and an empty log depend on that.
    testsupport::TempHome m_home;
};

// A field left out of the schedule matches every value, which is why 29 February yields 00:00 and
// then 00:01. The start itself counts: from 07:00 the answer is 07:00 the same day, but one
// millisecond later on a Friday it moves to Monday the 9th. When a schedule runs out before
// --count is reached, one "never" line ends the output and the exit code is still 0.
TEST_F(TaskCommandsTest, NextPrintsOccurrencesOfASchedule) {
    const struct {
        std::vector<std::string> args;
        std::string printed;
    } kCases[] = {
        // 2009-03-06 is a Friday.
        {{"--schedule", "minutes=0 hours=7 daysOfWeek=1-5", "--from", "2009-03-06T07:00:00.001",
          "--count", "2"},
         "2009-03-09T07:00+00:00\n2009-03-10T07:00+00:00\n"},
        {{"--schedule", "minutes=0 hours=7", "--from", "2009-03-02T07:00"},
         "2009-03-02T07:00+00:00\n"},
        // 2012 is a leap year; the search goes on past years without 29 February.
        {{"--schedule", "days=29 months=2", "--from", "2009-03-01T00:00", "--count", "2"},
         "2012-02-29T00:00+00:00\n2012-02-29T00:01+00:00\n"},
        {{"--schedule", "days=30 months=2", "--from", "2009-03-01T00:00"}, "never\n"},
        {{"--schedule", "years=2010", "--from", "2010-12-31T23:58:30", "--count", "3"},
         "2010-12-31T23:59+00:00\nnever\n"},
        {{"--schedule", "", "--from", "2009-03-02T10:15:30"}, "2009-03-02T10:16+00:00\n"},
        // The calendar's last year.
        {{"--schedule", "minutes=0 hours=7 days=31 months=12", "--from", "9999-12-31T08:00",
          "--count", "2"},
         "10000-12-31T07:00+00:00\nnever\n"},
        {{"--schedule", "minutes=30", "--from", "10000-06-01T00:00:00.500"},
         "10000-06-01T00:30+00:00\n"},
    };
    for (const auto& c : kCases) {
        // args[1] is the schedule text, so each row has to begin with "--schedule".
        SCOPED_TRACE(c.args[1]);
        std::vector<std::string> args{"next"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = bravikctl(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.printed);
    }
}

// Occurrences of all schedules in a document are merged by time: the 08:00 schedule is written
// first, yet 07:30 is printed first, and the third line is 07:30 of the next day.
TEST_F(TaskCommandsTest, NextReadsATaskDocument) {
    writeTask("Two.task",
              R"(<task appname="/bin/true"><schedules><schedule minutes="0" hours="8"/>)"
              R"(<schedule minutes="30" hours="7"/></schedules></task>)");
    const auto run = bravikctl({"next", m_home.file(".local/share/Bravik Tasks/Two.task"), "--from",
                                "2009-03-02T00:00", "--count", "3"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "2009-03-02T07:30+00:00\n2009-03-02T08:00+00:00\n2009-03-03T07:30+00:00\n");
}

// The printed offset shows which side of the change an entry fires on. With hours=1-3 at minute
// 30, 1:30 comes at +01:00, the missing 2:30 moves to 3:00 at +02:00, and 3:30 follows as usual.
TEST_F(TaskCommandsTest, NextPrintsTheInstantEachOccurrenceFiresAcrossClockChanges) {
    // In Berlin the clocks go from 2:00 to 3:00 on 2027-03-28 and from 3:00 back to 2:00 on
    // 2027-10-31.
    const struct {
        const char* schedule;
        const char* from;
        const char* printed;
    } kCases[] = {
        // The gap: 2:30 does not exist; the entry fires at 3:00 summer time.
        {"minutes=30 hours=2 days=28 months=3", "2027-03-27T12:00",
         "2027-03-28T03:00+02:00\nnever\n"},
        {"minutes=30 hours=1-3 days=28 months=3", "2027-03-28T00:00",
         "2027-03-28T01:30+01:00\n2027-03-28T03:00+02:00\n2027-03-28T03:30+02:00\n"},
        // The repeated hour: each time of it fires once, in the first instance (summer time).
        {"minutes=0,30 hours=2 days=31 months=10", "2027-10-30T12:00",
         "2027-10-31T02:00+02:00\n2027-10-31T02:30+02:00\nnever\n"},
        {"minutes=0 hours=3 days=31 months=10", "2027-10-31T00:00",
         "2027-10-31T03:00+01:00\nnever\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.schedule);
        // Limiting the year to 2027 makes the yearly schedules run out, so a row with fewer than
        // three occurrences ends in "never" instead of going on into 2028.
        const auto run = bravikctl({"next", "--schedule", std::string(c.schedule) + " years=2027",
                                    "--from", c.from, "--count", "3"},
                                   "Europe/Berlin");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.printed);
    }
}

TEST_F(TaskCommandsTest, NextAndListPrintJson) {
    // Without a year limit the second occurrence falls in 2028, where 28 March comes after the
    // clock change, so 2:30 exists and is printed unmoved.
    const auto next = bravikctl({"next", "--schedule", "minutes=30 hours=2 days=28 months=3",
                                 "--from", "2027-03-27T00:00", "--count", "2", "--json"},
                                "Europe/Berlin");
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(next.out,
              "[\n  {\"next\": \"2027-03-28T03:00+02:00\"},\n"
              "  {\"next\": \"2028-03-28T02:30+02:00\"}\n]\n");
    // In JSON a schedule with nothing left gives an empty array, where the text form prints
    // "never".
    EXPECT_EQ(bravikctl({"next", "--schedule", "years=2001", "--json"}).out, "[]\n");

    // This must run before the first writeTask, while there are no tasks to list.
    EXPECT_EQ(bravikctl({"list", "--json"}).out, "[]\n");
    // The quote in the name and the backslash in the program both need escaping in JSON. In the
    // raw string \t is a backslash and a letter, not a tab, so it must come out as \\t.
    writeTask("Say \"hi\".task",
              R"(<task appname="/usr/bin/say \tit"><schedules><schedule minutes="0" hours="7"/>)"
              R"(</schedules></task>)");
    writeTask("Old.task.disabled",
              R"x(<task appname="reminder"><schedules><schedule years="2002"/></schedules>)x"
              R"x(<reminder/></task>)x");
    // A document that breaks off early must still be listed, with null for what can't be read and
    // an added error field.
    writeTask("Broken.task", "<task appname=");
    const auto list = bravikctl({"list", "--json"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    // The pattern has to match the whole output, so it also fixes the order of the entries. The
    // date of the next 07:00 depends on the day of the run and the error text on the parser, so
    // only their form is checked.
    EXPECT_THAT(
        list.out,
        testing::MatchesRegex(
            "\\[\n"
            "  \\{\"name\": \"Broken\", \"state\": \"enabled\", \"kind\": null, \"next\": null, "
            "\"program\": null, \"error\": \"([^\"\\\\]|\\\\.)+\"\\},\n"
            "  \\{\"name\": \"Old\", \"state\": \"disabled\", \"kind\": \"alarm\", \"next\": null, "
            "\"program\": \"reminder\"\\},\n"
            "  \\{\"name\": \"Say \\\\\"hi\\\\\"\", \"state\": \"enabled\", \"kind\": \"task\", "
            "\"next\": \"[0-9]{4}-[0-9]{2}-[0-9]{2}T07:00\\+00:00\", \"program\": \"/usr/bin/say "
            "\\\\\\\\tit\"\\}\n"
            "\\]\n"));
    const auto bad = bravikctl({"list", "--yaml"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_THAT(bad.err, testing::HasSubstr("unexpected argument '--yaml'"));
}

// Exit code 2 stands for arguments that are wrong in themselves, 1 for well-formed arguments whose
// task or file can't be found.
TEST_F(TaskCommandsTest, NextRefusesBadArgumentsAndInvalidSchedules) {
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } kCases[] = {
        {{"next"}, 2, "give either FILE or --schedule"},
        {{"next", "--schedule", "minutes=60"},
         2,
         "next: invalid schedule: invalid minutes '60': 0 to 59\n"},
        {{"next", "--schedule", "hours=1-"}, 2, "invalid hours '1-': 0 to 23"},
        {{"next", "--schedule", "daysOfWeek=0,7"},
         2,
         "invalid daysOfWeek '0,7': 0 to 7, Sunday 0 or 7 but not both"},
        {{"next", "--schedule", "days=0"}, 2, "invalid days '0': 1 to 31"},
        {{"next", "--schedule", "months=13"}, 2, "invalid months '13': 1 to 12"},
        {{"next", "--schedule", "years=70000"}, 2, "invalid years '70000': 0 to 65535"},
        {{"next", "backup"}, 1, "bravikctl next: no task or alarm named 'backup'\n"},
        {{"next", "--schedule", "seconds=1"}, 2, "bad schedule attribute 'seconds=1'"},
        {{"next", "--schedule", "hours=1", "--from", "2009-02-30T00:00"}, 2, "no such date"},
        {{"next", "--schedule", "hours=1", "--from", "2009-03-01 00:00"}, 2, "bad time"},
        {{"next", "--schedule", "hours=1", "--count", "0"}, 2, "bad count"},
        {{"next", "--schedule", "hours=1", "--count"}, 2, "--count needs a value"},
        {{"next", "/nonexistent/x.task"}, 1, "No such file or directory"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.args.back());
        const auto run = bravikctl(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // A substring is enough, so a row can give just the telling part of a message.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // A refused call prints nothing on standard output, so a script reading it never takes an
        // error for a time.
        EXPECT_EQ(run.out, "");
    }
}

// Code unit order puts capitals before small letters: "Broken" (B is 66) comes before "b" (98),
// which an order that ignores case would turn round. The files are written in another order than
// they are listed.
TEST_F(TaskCommandsTest, ListShowsEveryTaskInCodeUnitOrder) {
    // A year in the past makes the next time "never", so the line is the same on whatever day the
    // test runs.
    writeTask(
        "b.task",
        R"(<task appname="/bin/true"><schedules><schedule years="2001"/></schedules></task>)");
    writeTask("A.task.disabled",
              R"x(<task appname="reminder" cmd="-t $(Time) $(Taskpath)"><schedules>)x"
              R"x(<schedule years="2002"/></schedules><reminder/></task>)x");
    writeTask("Broken.task", "<task appname=");
    const auto run = bravikctl({"list"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The parser's own words say why the broken file failed; the line keeps its five fields.
    EXPECT_THAT(run.out, testing::MatchesRegex("A\tdisabled\talarm\tdisabled\treminder\n"
                                               "Broken\tenabled\t-\terror: [^\t\n]+\t-\n"
                                               "b\tenabled\ttask\tnever\t/bin/true\n"));
}

TEST_F(TaskCommandsTest, LogPrintsEntriesInTimeOrderWithEscapes) {
    // With nothing logged yet the command prints nothing, not even a heading.
    EXPECT_EQ(bravikctl({"log"}).out, "");
    auto log = platform::ErrorLog::open(platform::ErrorLog::defaultPath());
    using taskdoc::CalendarTime;
    // The later entry is appended first, so the expected output holds only if the command sorts by
    // time. Its text has a newline, a tab and a backslash, which must be escaped to keep each
    // entry on one line of three tab-separated fields.
    log.append(taskdoc::toTimeValue(CalendarTime{2009, 3, 2, 8, 0, 1, 250}), 0,
               "Can't execute task 'x'\nappname: a\tb\\c");
    log.append(taskdoc::toTimeValue(CalendarTime{2009, 3, 2, 7, 59, 0, 0}), 0, "earlier");
    const auto run = bravikctl({"log"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "2009-03-02T07:59:00.000\t0\tearlier\n"
              "2009-03-02T08:00:01.250\t0\tCan't execute task 'x'\\nappname: a\\tb\\\\c\n");
}

}  // namespace
}  // namespace bravik
