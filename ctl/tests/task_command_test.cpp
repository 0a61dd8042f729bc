// task_command_test.cpp - "bravikctl task", "alarm" and "import-crontab" run as a program, in a
// fresh home, with a recorder standing in for the scheduler.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/user_account.h"
#include "taskdoc/schedule.h"
#include "taskdoc/task_document.h"
#include "testsupport/eventually.h"
#include "testsupport/program_run.h"
#include "testsupport/schedule_text.h"
#include "testsupport/temp_home.h"

namespace bravik {
namespace {

using taskdoc::Reminder;
using testsupport::ScheduleText;

// Relative to the home, with a trailing slash so that a file name can be appended directly.
constexpr const char* kTasks = ".local/share/Bravik Tasks/";

// A file that does not exist reads as an empty string, since the failed stream delivers no
// characters. The count of scheduler starts relies on this before the record has been made.
std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Keeps the final slash: "/a/b/tool" gives "/a/b/". Without any slash, npos + 1 wraps round to 0
// and the result is empty.
std::string folderOf(const std::string& path) {
    return path.substr(0, path.rfind('/') + 1);
}

// A test runs bravikctl in its own home, then reads the task files back with the taskdoc library
// instead of relying on printed text alone. A change makes the program start the command stored as
// bravikm, here the recorder. Its starts show up as lines in m_record, which schedulerStarted()
// counts. The background service has to run before the first change and be stopped after the last.
class TaskCommandTest : public testing::Test {
protected:
    void SetUp() override {
        // This value names the program that is started after a change, so the real scheduler stays
        // out of the tests. One test points it at a missing file to make the start fail.
        setValue("HKLM\\Software\\Lumgate\\Bravik", "bravikm", BRAVIK_RECORDER_PATH);
        // A clock sound of its own, so that new alarms do not depend on the machine's sounds.
        setValue("HKCU\\ControlPanel\\Sounds\\Clock", "Sound", "/sounds/clock.oga");
        // The service that the changes make sure of runs already, so they print nothing of it.
        succeed({"notify", "start"});
    }

    // The service outlives the command that started it. TearDown runs before the fixture's members
    // are destroyed, so the service is stopped while its home still exists.
    void TearDown() override { succeed({"notify", "stop"}); }

    testsupport::ProgramRun bravikctl(const std::vector<std::string>& args) const {
        // Expected texts contain English words, 12-hour times and the offset +00:00, so the locale
        // and time zone are fixed. LC_ALL outranks LC_MESSAGES and LANG, which are emptied so that
        // the machine's own settings do not reach the program.
        return testsupport::runProgram(BRAVIKCTL_PATH, args, m_home.path(),
                                       {"LC_ALL=en_US.UTF-8", "LC_MESSAGES=", "LANG=", "TZ=UTC"});
    }

    // Runs a command that must succeed and returns what it printed.
    std::string succeed(const std::vector<std::string>& args) const {
        // Standard error must stay empty, so a command expected to warn has to go through
        // bravikctl() instead.
        const auto run = bravikctl(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        return run.out;
    }

    // Stores strings only; a number such as langid needs its own "reg set" with the type dword.
    void setValue(const std::string& key, const std::string& name, const std::string& value) const {
        succeed({"reg", "set", key, name, "sz", value});
    }

    std::string taskFile(const std::string& fileName) const {
        return m_home.file(kTasks + fileName);
    }

    // Returns bare names in a set, so the order in which the folder is read does not matter. The
    // folder may not exist before the first task is written, and directory_iterator would throw on
    // it, hence the check.
    std::set<std::string> taskFiles() const {
        std::set<std::string> names;
        if (std::filesystem::exists(m_home.file(kTasks))) {
            for (const auto& entry : std::filesystem::directory_iterator(m_home.file(kTasks))) {
                names.insert(entry.path().filename().string());
            }
        }
        return names;
    }

    // How often the scheduler was started, once count starts have shown up (each is a line).
    bool schedulerStarted(std::size_t count) const {
        // Counts line breaks, so a line still being written does not count yet. A record not made
        // yet gives 0.
        const auto lines = [&] {
            const std::string record = contents(m_record);
            return static_cast<std::size_t>(std::count(record.begin(), record.end(), '\n'));
        };
        // The recorder is a process of its own and may write after bravikctl has exited, so this
        // waits up to 20 seconds for enough lines. The second reading then demands the exact
        // number: with count 1, a record that already holds two lines gives false.
        return testsupport::eventually([&] { return lines() >= count; },
                                       std::chrono::seconds(20)) &&
               lines() == count;
    }

    // The order of these three members must stay: m_record is built from m_home, m_recordFile from
    // m_record, and members are initialised in the order of their declaration.
    testsupport::TempHome m_home;
    const std::string m_record = m_home.file("record");
    testsupport::ScopedEnvironment m_recordFile{"BRAVIK_RECORD_FILE", m_record};
};

TEST_F(TaskCommandTest, AddWritesTheTaskAndStartsTheScheduler) {
    // Goes through bravikctl() because the command succeeds with a warning. The name has blanks
    // around it, and the arguments hold quotes and a $(Date) that must reach the file unexpanded.
    const auto run = bravikctl(
        {"task", "add", "  Backup  ", "--program", "/usr/bin/backup", "--args",
         R"(--to "/media/my disk" $(Date))", "--schedule", "minutes=0 hours=3", "--schedule",
         "minutes=30 hours=4 daysOfWeek=1-5", "--schedule", "hours=3 minutes=0", "--disabled"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    // The console asks whether to go on with a program it cannot find.
    EXPECT_EQ(run.err,
              "bravikctl task add: warning: '/usr/bin/backup' names no file, and nothing in "
              "PATH\n");
    // The blanks around the name are gone, and --disabled shows in the file name as a second
    // suffix.
    EXPECT_EQ(taskFiles(), std::set<std::string>{"Backup.task.disabled"});
    const taskdoc::Task task = taskdoc::loadTask(taskFile("Backup.task.disabled"));
    EXPECT_EQ(task.appName(), "/usr/bin/backup");
    EXPECT_EQ(task.commandLine(), R"(--to "/media/my disk" $(Date))");
    // The repeated schedule is kept once, as the console's schedule list keeps it.
    ASSERT_EQ(task.schedules().size(), 2u);
    // The third schedule given, "hours=3 minutes=0", is the first one with its attributes in
    // another order. Schedules are therefore compared by their meaning and not by their text, and
    // two of the three remain.
    EXPECT_EQ(*task.schedules()[0], testsupport::makeSchedule({.minutes = "0", .hours = "3"}));
    EXPECT_EQ(*task.schedules()[1],
              testsupport::makeSchedule({.minutes = "30", .hours = "4", .daysOfWeek = "1-5"}));
    // The scheduler is started even though the new task is disabled.
    EXPECT_TRUE(schedulerStarted(1));
}

TEST_F(TaskCommandTest, AddRefusesWhatTheConsoleRefusesAndLeavesTheFilesAlone) {
    // Used for an enabled and a disabled file, because both take their name. The cases ask for the
    // names in other letter case.
    const std::string existing =
        R"(<task appname="/bin/true"><schedules><schedule hours="1"/></schedules></task>)";
    m_home.write(std::string(kTasks) + "Backup.task", existing);
    m_home.write(std::string(kTasks) + "Wake.task.disabled", existing);
    // Added to each case, so that a missing schedule cannot be the reason for the refusal.
    const std::vector<std::string> schedule{"--schedule", "minutes=0"};
    // The length limit counts bytes and leaves room for the longest suffix: 241 bytes and the 14
    // of ".task.disabled" make 255, the usual limit for a file name. A name of 242 bytes is the
    // first that does not fit, even though this task would be enabled and need only ".task".
    const struct {
        std::vector<std::string> args;
        std::string message;
    } kCases[] = {
        {{"BACKUP", "--program", "/bin/true"}, "The Task 'BACKUP' is already exist.\n"},
        {{"wake", "--program", "/bin/true"}, "The Task 'wake' is already exist.\n"},
        {{"  ", "--program", "/bin/true"}, "Please, specify not empty task name.\n"},
        {{"a/b", "--program", "/bin/true"}, "A task name can't contain '/'.\n"},
        {{"a\tb", "--program", "/bin/true"},
         "A task name can't contain control characters, such as a tab or a line break.\n"},
        {{std::string(242, 'x'), "--program", "/bin/true"},
         "The name is too long: a task name can have at most 241 bytes in the tasks folder.\n"},
        {{"x", "--program", " "}, "Please, specify not empty application name.\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.args.front());
        std::vector<std::string> args{"task", "add"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), schedule.begin(), schedule.end());
        const auto run = bravikctl(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "bravikctl task add: " + c.message);
    }
    EXPECT_EQ(taskFiles(), (std::set<std::string>{"Backup.task", "Wake.task.disabled"}));
    EXPECT_EQ(contents(taskFile("Backup.task")), existing);
    // The recorder makes this file when it runs, so its absence shows that a refused command did
    // not start the scheduler.
    EXPECT_FALSE(std::filesystem::exists(m_record));
}

TEST_F(TaskCommandTest, ValuesATaskFileCannotHoldAreRefusedInTheConsolesLanguage) {
    // The stored langid decides the language here, ahead of the en_US locale that bravikctl()
    // passes in the environment.
    succeed({"reg", "set", "HKLM\\Software\\Lumgate\\Bravik", "langid", "dword", "1031"});
    const auto run =
        bravikctl({"alarm", "add", "x", "--message", "a\x01", "--schedule", "minutes=0"});
    // A character that the file cannot hold gives status 1, unlike a bad name or option, which
    // gives 2.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "bravikctl alarm add: Die Nachricht enthält U+0001, ein Zeichen, das eine "
              "Aufgabendatei nicht aufnehmen kann.\n");
    EXPECT_EQ(taskFiles(), std::set<std::string>{});
}

TEST_F(TaskCommandTest, CommandsRefuseBadArguments) {
    // Each case has a single fault, and the others of its arguments are valid, so the message can
    // be tied to that fault. Volume 110 is above the range, while 55 is refused although 40 is
    // accepted elsewhere, so the range alone does not decide.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } kCases[] = {
        {{"task", "add", "x", "--program", "/bin/true"}, "Please, add at least one schedule."},
        {{"task", "add", "x", "--schedule", "minutes=0"}, "add needs --program"},
        {{"task", "add", "x", "--program", "/bin/true", "--schedule", "hours=25"},
         "invalid hours '25': 0 to 23"},
        {{"task", "add", "x", "--program", "/bin/true", "--schedule", "when=now"},
         "bad schedule attribute 'when=now'"},
        {{"task", "add", "x", "y", "--program", "/bin/true", "--schedule", "minutes=0"},
         "add takes one NAME"},
        {{"task", "add", "x", "--program", "a", "--program", "b", "--schedule", "minutes=0"},
         "--program is given twice"},
        {{"task", "add", "x", "--program"}, "--program needs a value"},
        {{"task", "show"}, "show takes one NAME"},
        {{"task", "enable", "x", "--now"}, "unknown option '--now'"},
        {{"task", "rename", "x"}, "unknown subcommand 'rename'"},
        {{"task"}, "give add, show, enable, disable or remove"},
        {{"alarm", "add", "x", "--schedule", "minutes=0"}, "add needs --message"},
        {{"alarm", "add", "x", "--message", "m"}, "Please, add at least one schedule."},
        {{"alarm", "add", "x", "--message", "m", "--schedule", "minutes=0", "--ring", "loud"},
         "bad ring type 'loud'"},
        {{"alarm", "add", "x", "--message", "m", "--schedule", "minutes=0", "--vibrate-first", "4"},
         "give 3, 5, 10, 30 or 60"},
        {{"alarm", "add", "x", "--message", "m", "--schedule", "minutes=0", "--ring", "ring",
          "--vibrate-first", "3"},
         "give --ring or --vibrate-first, not both"},
        {{"alarm", "add", "x", "--message", "m", "--schedule", "minutes=0", "--volume", "55"},
         "bad volume '55'"},
        {{"alarm", "add", "x", "--message", "m", "--schedule", "minutes=0", "--volume", "110"},
         "bad volume '110'"},
        {{"alarm", "add", "x", "--message", "m", "--schedule", "minutes=0", "--ring", "silent",
          "--sound", "/s.oga"},
         "--sound and --volume need a ring type that plays a sound"},
        {{"alarm", "remove", "x"}, "unknown subcommand 'remove'"},
        {{"import-crontab", "a", "b"}, "give at most one FILE"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto run = bravikctl(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        // Only a part is compared, which leaves the command's prefix and any further hint out of
        // the table.
        EXPECT_THAT(run.err, testing::HasSubstr(c.message));
    }
    EXPECT_TRUE(taskFiles().empty());
}

TEST_F(TaskCommandTest, ShowPrintsTheFieldsDescriptionsAndNextOccurrences) {
    // The first schedule comes once a year, on 1 January at 8:00 from 2099 to 2102, far enough
    // ahead that the result does not depend on today's date. The second lies in the past. Since
    // one schedule still has times ahead, the command gives no warning, which succeed() would
    // reject.
    succeed({"task", "add", "Report", "--program", "/bin/true", "--args", "-q \"a b\"",
             "--schedule", "minutes=0 hours=8 days=1 months=1 years=2099-2102", "--schedule",
             "minutes=30 hours=9 daysOfWeek=1-5 years=1999"});
    // The "next" lines follow the order of the schedules: four dates for the first, then "never"
    // for the second. The task is asked for as "report" but shown under its stored name.
    EXPECT_EQ(succeed({"task", "show", "report"}),
              "name\tReport\n"
              "state\tenabled\n"
              "kind\ttask\n"
              "program\t/bin/true\n"
              "command line\t-q \"a b\"\n"
              "schedule\tminutes=0 hours=8 days=1 months=1 years=2099-2102\t"
              "8:00 AM days: 1 months: Jan years: 2099-2102\n"
              "schedule\tminutes=30 hours=9 daysOfWeek=1-5 years=1999\t"
              "9:30 AM every day during the 1999 on weekdays\n"
              "next\t2099-01-01T08:00+00:00\n"
              "next\t2100-01-01T08:00+00:00\n"
              "next\t2101-01-01T08:00+00:00\n"
              "next\t2102-01-01T08:00+00:00\n"
              "next\tnever\n");
}

TEST_F(TaskCommandTest, ShowPrintsAnAlarmsSettings) {
    succeed({"alarm", "add", "Wake", "--message", "Get up", "--schedule", "minutes=30 hours=6",
             "--vibrate-first", "10", "--volume", "40"});
    const std::string shown = succeed({"task", "show", "Wake"});
    EXPECT_THAT(shown, testing::HasSubstr("kind\talarm\n"));
    // One string covers four lines, so their order is checked too. No --sound was given, so the
    // clock sound stored in SetUp is used, and --vibrate-first has set the ring type without
    // --ring.
    EXPECT_THAT(shown, testing::HasSubstr("message\tGet up\nring\tvibrate-first 10\n"
                                          "sound\t/sounds/clock.oga\nvolume\t40\n"));
}

TEST_F(TaskCommandTest, EnableDisableAndRemoveActOnTheFilesAndStartTheScheduler) {
    succeed({"task", "add", "Job", "--program", "/bin/true", "--schedule", "minutes=0"});
    // The name is found in other letter case, and the file keeps its own spelling: Job, not JOB.
    succeed({"task", "disable", "JOB"});
    EXPECT_EQ(taskFiles(), std::set<std::string>{"Job.task.disabled"});
    // Disabling a disabled task changes nothing and starts nothing.
    succeed({"task", "disable", "Job"});
    succeed({"task", "enable", "job"});
    EXPECT_EQ(taskFiles(), std::set<std::string>{"Job.task"});
    succeed({"task", "remove", "Job"});
    EXPECT_TRUE(taskFiles().empty());
    // Four starts for five commands: add, the first disable, enable and remove. The second disable
    // found nothing to change and must not add a line.
    EXPECT_TRUE(schedulerStarted(4));

    // The task is gone by now, so each subcommand has to report the missing name with status 1,
    // quoting its own name in the prefix.
    for (const char* subcommand : {"show", "enable", "disable", "remove"}) {
        SCOPED_TRACE(subcommand);
        const auto run = bravikctl({"task", subcommand, "Job"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err,
                  std::string("bravikctl task ") + subcommand + ": no task or alarm named 'Job'\n");
    }
}

// Two tasks whose names differ only in letter case, as files copied in by hand make them: each
// command acts on the one its name spells, as the console does.
TEST_F(TaskCommandTest, CaseTwinsAreTwoTasksForEveryCommand) {
    const std::string task =
        R"(<task appname="/bin/true"><schedules><schedule hours="1"/></schedules></task>)";
    // Needs a file system that tells upper from lower case; otherwise the second file would
    // replace the first.
    m_home.write(std::string(kTasks) + "Wake.task", task);
    m_home.write(std::string(kTasks) + "wake.task", task);
    // An exact spelling wins over a match that ignores case. Without that rule this could disable
    // Wake, which comes first in byte order.
    succeed({"task", "disable", "wake"});
    EXPECT_EQ(taskFiles(), (std::set<std::string>{"Wake.task", "wake.task.disabled"}));
    succeed({"task", "enable", "wake"});
    EXPECT_EQ(taskFiles(), (std::set<std::string>{"Wake.task", "wake.task"}));
    succeed({"task", "remove", "Wake"});
    EXPECT_EQ(taskFiles(), (std::set<std::string>{"wake.task"}));
}

TEST_F(TaskCommandTest, AChangeStaysDoneWhenTheSchedulerCannotBeStarted) {
    // Replaces the recorder from SetUp with a path where no file exists, so that starting the
    // scheduler fails.
    setValue("HKLM\\Software\\Lumgate\\Bravik", "bravikm", m_home.file("missing"));
    const auto run =
        bravikctl({"task", "add", "Job", "--program", "/bin/true", "--schedule", "minutes=0"});
    // The task file is written before the scheduler is started and is not taken back. A script
    // must therefore not read status 1 as "nothing changed": trying the same add again would find
    // the name taken.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "bravikctl task add: Can't update tasks\nNo such file or directory\n");
    EXPECT_EQ(taskFiles(), std::set<std::string>{"Job.task"});
}

TEST_F(TaskCommandTest, AScheduleWithNoTimeAheadIsWrittenWithAWarning) {
    const struct {
        std::vector<std::string> args;
        const char* name;
    } kCases[] = {
        {{"alarm", "add", "Past", "--message", "m", "--schedule", "minutes=45 hours=6 years=2020"},
         "Past"},
        {{"task", "add", "Ended", "--program", "/bin/true", "--schedule", "years=2001-2003"},
         "Ended"},
        {{"task", "enable", "Old"}, "Old"},
    };
    // The 31st of February does not exist, so this schedule has no time in any year. Adding it
    // disabled gives no warning, as succeed() checks; the warning comes once the task is enabled
    // in the loop, so it has to be there first.
    succeed({"task", "add", "Old", "--program", "/bin/true", "--disabled", "--schedule",
             "days=31 months=2"});
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto run = bravikctl(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The first two arguments make up the prefix, for example "bravikctl task enable". The
        // status stays 0, since the warning does not stop the change.
        EXPECT_EQ(run.err, std::string("bravikctl ") + c.args[0] + " " + c.args[1] +
                               ": warning: '" + c.name +
                               "' has no time from now on, so it will not run; it was saved all "
                               "the same\n");
        EXPECT_TRUE(std::filesystem::exists(taskFile(std::string(c.name) + ".task")));
    }
    // The listing shows the alarm as enabled although it has no next time.
    EXPECT_THAT(succeed({"list"}), testing::HasSubstr("Past\tenabled\talarm\tnever\t"));
}

TEST_F(TaskCommandTest, AlarmAddWritesTheAlarmAsTheEditorWould) {
    // The alarm's program is expected in the same folder as bravikctl itself.
    const std::string reminder = folderOf(BRAVIKCTL_PATH) + "reminder";
    using Vibration = Reminder::Vibration;
    // Fields left out of a Reminder keep their defaults, so each row lists only what its options
    // change. --no-snooze goes into the command line as -ns and not into the reminder. Both
    // ring-vibrate and --vibrate-first give VibrateThenRing; only the latter sets ringDelay, 30
    // seconds in the last row. Volume 0 is a real setting and must not be dropped as if none were
    // given.
    const struct {
        std::vector<std::string> options;
        std::string commandLine;
        Reminder written;
    } kCases[] = {
        // The console's default alarm rings the clock sound.
        {{}, "-t $(Time) $(Taskpath)", {.message = "Up", .sound = "/sounds/clock.oga"}},
        {{"--ring", "silent"}, "-t $(Time) $(Taskpath)", {.message = "Up"}},
        {{"--ring", "vibrate", "--no-snooze"},
         "-ns -t $(Time) $(Taskpath)",
         {.message = "Up", .vibration = Vibration::VibrateOnly}},
        {{"--ring", "ring-vibrate", "--volume", "40"},
         "-t $(Time) $(Taskpath)",
         {.message = "Up",
          .sound = "/sounds/clock.oga",
          .volume = 40,
          .vibration = Vibration::VibrateThenRing}},
        {{"--vibrate-first", "30", "--sound", "/s/bell.oga", "--volume", "0"},
         "-t $(Time) $(Taskpath)",
         {.message = "Up",
          .sound = "/s/bell.oga",
          .volume = 0,
          .vibration = Vibration::VibrateThenRing,
          .ringDelay = std::chrono::seconds(30)}},
    };
    int number = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        // Each case needs a name of its own, since a name already taken is refused.
        const std::string name = "Alarm " + std::to_string(++number);
        // The blanks around "Up" are on purpose: the reminder read back must hold the trimmed
        // message.
        std::vector<std::string> args{
            "alarm", "add", name, "--message", "  Up ", "--schedule", "minutes=30 hours=6"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        succeed(args);
        const auto document = taskdoc::TaskDocument::open(taskFile(name + ".task"));
        EXPECT_EQ(document.appName(), reminder);
        EXPECT_EQ(document.commandLine(), c.commandLine);
        ASSERT_EQ(document.schedules().size(), 1u);
        EXPECT_EQ(*document.schedules()[0],
                  testsupport::makeSchedule({.minutes = "30", .hours = "6"}));
        EXPECT_EQ(document.reminder(), c.written);
    }
    // One start for each alarm added, so five lines for the five rows.
    EXPECT_TRUE(schedulerStarted(std::size(kCases)));
}

TEST_F(TaskCommandTest, AlarmAddStartsFromTheDefaultAlarm) {
    // Moves the templates folder away from its default name, so the template is found only if this
    // file is read.
    m_home.write(".config/user-dirs.dirs", "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n");
    // The first raw string needs the delimiter x because its text contains a closing bracket
    // followed by a quote, which would end a plain raw string early.
    m_home.write("Vorlagen/alarm.tmpl",
                 R"x(<task appname="/opt/bravik/reminder" cmd="-t $(Time) $(Taskpath)">)x"
                 R"(<schedules><schedule minutes="0" hours="7"/></schedules>)"
                 R"(<reminder vibrate="5" sound="/t/chime.oga" volume="70" sysoverride="true">)"
                 R"(<message>Template</message></reminder></task>)");
    // Only the message and the schedule are given. They replace the template's, so 5:15 stands
    // alone and is not added to 7:00.
    succeed({"alarm", "add", "Wake", "--message", "Mine", "--schedule", "minutes=15 hours=5"});
    const auto document = taskdoc::TaskDocument::open(taskFile("Wake.task"));
    EXPECT_EQ(document.appName(), "/opt/bravik/reminder");
    EXPECT_EQ(*document.schedules().at(0),
              testsupport::makeSchedule({.minutes = "15", .hours = "5"}));
    // Sound, volume, delay and the override come from the template, and vibrate="5" turns into
    // VibrateThenRing with 5 seconds. The template's sound also takes precedence over the clock
    // sound stored in SetUp.
    EXPECT_EQ(document.reminder(), (Reminder{.message = "Mine",
                                             .sound = "/t/chime.oga",
                                             .volume = 70,
                                             .vibration = Reminder::Vibration::VibrateThenRing,
                                             .ringDelay = std::chrono::seconds(5),
                                             .systemOverride = true}));
}

TEST_F(TaskCommandTest, AlarmAddRefusesWhatTheAlarmEditorRefuses) {
    // An ordinary task, not an alarm: both kinds share one folder and one set of names, so
    // "backup" is taken for an alarm too.
    m_home.write(std::string(kTasks) + "Backup.task",
                 R"(<task appname="/bin/true"><schedules><schedule/></schedules></task>)");
    const std::vector<std::string> valid{"--message", "m", "--schedule", "minutes=0"};
    // Puts the case's options after arguments that are valid by themselves, so the refusal comes
    // from the name or from those options.
    const auto refused = [&](const std::string& name, std::vector<std::string> options) {
        std::vector<std::string> args{"alarm", "add", name};
        args.insert(args.end(), valid.begin(), valid.end());
        args.insert(args.end(), options.begin(), options.end());
        return bravikctl(args);
    };
    const auto taken = refused("backup", {});
    EXPECT_EQ(taken.exitCode, 2);
    EXPECT_EQ(taken.err, "bravikctl alarm add: The Alarm 'backup' is already exist.\n");

    // Without a clock sound, ringing needs a sound of its own.
    setValue("HKCU\\ControlPanel\\Sounds\\Clock", "Sound", "");
    // The default alarm would play the clock sound, which has just been emptied, and no --sound is
    // given, so nothing is left to ring with.
    const auto soundless = refused("Wake", {"--ring", "ring"});
    EXPECT_EQ(soundless.exitCode, 2);
    EXPECT_EQ(soundless.err, "bravikctl alarm add: Please, select sound to play.\n");
    EXPECT_EQ(taskFiles(), std::set<std::string>{"Backup.task"});
}

TEST_F(TaskCommandTest, ImportCrontabWritesOneTaskPerEntryAndReportsEach) {
    // Tasks are named after their line in the file, and comments and blank lines count: the backup
    // entry is on the fourth line and becomes cron-4.
    m_home.write("crontab",
                 "# backups\n"
                 "MAILTO=me@example.org\n"
                 "\n"
                 "0 3 * * * /usr/bin/backup --fast\n"
                 "@reboot /usr/bin/at-start\n"
                 "0 8 1,15 * mon-fri echo \"report\" > /tmp/report\n"
                 "0 4 * * * printf \x01\n");
    // Each reported line has its number, then a task name or "skipped", then the times or the
    // reason. The comment and the blank line are not reported, and a skipped entry does not stop
    // the others.
    const std::string printed =
        "2\tskipped\tMAILTO=me@example.org is not kept: no output is mailed; the tasks' output "
        "is discarded\n"
        "4\tcron-4\t3:00 AM\n"
        "5\tskipped\t@reboot runs when cron starts; a task runs only at its times\n"
        "6\tcron-6\t8:00 AM on the 1 and 15 of every month; 8:00 AM on weekdays\n"
        "7\tskipped\tThe command line holds U+0001, a character that a task file cannot hold.\n";

    // A dry run prints exactly what the real import will print, but leaves neither a task file nor
    // a scheduler start behind.
    EXPECT_EQ(succeed({"import-crontab", m_home.file("crontab"), "--dry-run"}), printed);
    EXPECT_TRUE(taskFiles().empty());
    EXPECT_FALSE(std::filesystem::exists(m_record));

    EXPECT_EQ(succeed({"import-crontab", m_home.file("crontab")}), printed);
    EXPECT_EQ(taskFiles(), (std::set<std::string>{"cron-4.task", "cron-6.task"}));
    const taskdoc::Task direct = taskdoc::loadTask(taskFile("cron-4.task"));
    // A plain command is split into program and arguments and runs without a shell.
    EXPECT_EQ(direct.appName(), "/usr/bin/backup");
    EXPECT_EQ(direct.commandLine(), "--fast");
    const taskdoc::Task shell = taskdoc::loadTask(taskFile("cron-6.task"));
    // The redirection needs a shell, so the whole command goes to /bin/sh as a single argument
    // after -c. Splitting the stored line again compares the arguments and not the way they were
    // quoted.
    EXPECT_EQ(shell.appName(), "/bin/sh");
    EXPECT_EQ(platform::splitCommandLine(shell.commandLine()),
              (std::vector<std::string>{"-c", "echo \"report\" > /tmp/report"}));
    // When an entry limits both the day of the month and the day of the week, cron runs it if
    // either matches. One schedule needs all its fields to match, so the entry becomes two: one
    // for the 1st and 15th, one for Monday to Friday.
    EXPECT_EQ(shell.schedules().size(), 2u);
    // One start serves both new tasks, and the dry run before added none.
    EXPECT_TRUE(schedulerStarted(1));

    // The same crontab again: its names are taken, and nothing is written.
    const auto again = bravikctl({"import-crontab", m_home.file("crontab")});
    // A name already taken refuses the whole import as bad input, with status 2, before anything
    // is reported on standard output.
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err, "bravikctl import-crontab: The Task 'cron-4' is already exist.\n");

    // A folder where the crontab's file is expected.
    const auto folder = bravikctl({"import-crontab", m_home.path()});
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_EQ(folder.err,
              "bravikctl import-crontab: \"" + m_home.path() + "\" is a folder, not a file.\n");
}

TEST_F(TaskCommandTest, ImportCrontabWritesNothingForALineItCannotParse) {
    // The first entry is valid and the third line is not. The whole file is parsed before any task
    // is written, so the valid entry must not be left behind as a half-done import.
    m_home.write("crontab", "0 3 * * * /usr/bin/backup\n\n*/5 * * * sun-fry x\n");
    const auto run = bravikctl({"import-crontab", m_home.file("crontab")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "bravikctl import-crontab: line 3: bad day of the week 'sun-fry': unknown name "
              "'fry'\n");
    EXPECT_TRUE(taskFiles().empty());

    const auto missing = bravikctl({"import-crontab", m_home.file("none")});
    // A file that cannot be read gives status 1, while one whose contents cannot be parsed gives
    // 2.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err,
              "bravikctl import-crontab: " + m_home.file("none") + ": No such file or directory\n");
}

TEST_F(TaskCommandTest, ImportCrontabReadsASystemCrontabOnlyWithSystem) {
    // As a package's /etc/cron.d file: a user after the time fields.
    m_home.write("cron.d", "SHELL=/bin/sh\n30 3 * * 0 root test -e /run/x || /usr/bin/true\n");
    const auto refused = bravikctl({"import-crontab", m_home.file("cron.d")});
    // Read as a user's crontab, "root" would be the command and the rest its arguments, so the
    // import stops instead of making a task that runs the wrong program.
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "bravikctl import-crontab: line 2: 'root' after the time fields is a user: this is a "
              "system crontab (as /etc/crontab and /etc/cron.d/*); import it with --system\n");
    EXPECT_TRUE(taskFiles().empty());

    const auto system = bravikctl({"import-crontab", m_home.file("cron.d"), "--system"});
    EXPECT_EQ(system.exitCode, 0) << system.err;
    // The outcome depends on who runs the tests, because only entries of the importing user become
    // tasks. The SHELL line before the entry is not reported but still counts, so the entry has
    // number 2 in both branches.
    if (platform::userName() == "root") {
        EXPECT_EQ(system.out, "2\tcron-2\t3:30 AM Sun\n");
        const taskdoc::Task task = taskdoc::loadTask(taskFile("cron-2.task"));
        // The user name is no longer part of the command, and the "||" is left for the shell.
        EXPECT_EQ(platform::splitCommandLine(task.commandLine()),
                  (std::vector<std::string>{"-c", "test -e /run/x || /usr/bin/true"}));
    } else {
        EXPECT_EQ(system.out, "2\tskipped\truns as the user 'root'; only the entries of '" +
                                  platform::userName() + "', who imports them, become tasks\n");
        EXPECT_TRUE(taskFiles().empty());
    }
}

TEST_F(TaskCommandTest, ImportCrontabReadsTheStandardInput) {
    m_home.write("crontab", "@hourly /usr/bin/tick\n");
    // A shell is needed here to redirect the input. The word after the script becomes $0 and the
    // next one $1, so both paths are passed as arguments and, being quoted in the script, may
    // contain blanks. The "-" stands for standard input.
    const auto run = testsupport::runProgram("/bin/sh",
                                             {"-c", "\"$0\" import-crontab - --dry-run < \"$1\"",
                                              BRAVIKCTL_PATH, m_home.file("crontab")},
                                             m_home.path(), {"LC_ALL=en_US.UTF-8"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "1\tcron-1\tevery hour at 0 minutes passed the hour\n");
}

TEST_F(TaskCommandTest, EveryNewCommandHasHelp) {
    for (const char* command : {"task", "alarm", "import-crontab"}) {
        SCOPED_TRACE(command);
        const auto run = bravikctl({command, "--help"});
        EXPECT_EQ(run.exitCode, 0);
        // Standard output has to begin with the usage line, so nothing may be printed ahead of it.
        EXPECT_THAT(run.out, testing::StartsWith(std::string("Usage: bravikctl ") + command));
        EXPECT_THAT(run.out, testing::HasSubstr("Exit status: 0 on success"));
    }
}

}  // namespace
}  // namespace bravik
