// crontab_test.cpp - reading crontabs: the tasks must fire exactly when cron runs the entries,
// which a plain minute-by-minute matcher written from cron's rules decides here, and their
// commands must run as cron runs them.
#include "ctl/crontab.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "scheduler/task_launch.h"
#include "taskdoc/occurrence.h"
#include "taskdoc/time_value.h"
#include "testsupport/program_run.h"
#include "testsupport/temp_home.h"

namespace bravik::ctl {
namespace {

using taskdoc::CalendarTime;
using taskdoc::TimeValue;

// ---- cron's rules, as plainly as they can be written -------------------------------------

std::vector<std::string> splitOn(const std::string& text, char separator) {
    // std::getline yields nothing after a final separator, so "1," gives one part, and an empty
    // text gives none; an empty part in the middle is kept.
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) {
        parts.push_back(part);
    }
    return parts;
}

// Turns a name or a number into its value. Names are compared in lower case and count upwards from
// firstName: with the weekday names and 0, "Fri" is 5; with the month names and 1, "mar" is 3.
// Other text goes to std::stoi, which throws when it does not begin with a number.
int valueOf(const std::string& text, const std::vector<std::string>& names, int firstName) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string lower;
        for (const char c : text) {
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (lower == names[i]) {
            return firstName + static_cast<int>(i);
        }
    }
    return std::stoi(text);
}

// The values a field allows: "*" is low-high; "a-b" a range; "/n" keeps every n-th from the
// start; "," joins.
std::set<int> fieldValues(const std::string& field, int low, int high,
                          const std::vector<std::string>& names = {}, int firstName = 0) {
    std::set<int> values;
    for (const std::string& part : splitOn(field, ',')) {
        // Without a slash, find gives npos, and substr(0, npos) is then the whole part; the same
        // holds for the dash below.
        const auto slash = part.find('/');
        const std::string base = part.substr(0, slash);
        const int step = slash == std::string::npos ? 1 : std::stoi(part.substr(slash + 1));
        int first = low;
        int last = high;
        if (base != "*") {
            const auto dash = base.find('-');
            first = valueOf(base.substr(0, dash), names, firstName);
            last = dash == std::string::npos ? first
                                             : valueOf(base.substr(dash + 1), names, firstName);
        }
        for (int v = first; v <= last; v += step) {
            values.insert(v);
        }
    }
    return values;
}

// The yardstick for the converted schedules. The constructor expands a line into sets of allowed
// values, dayMatches decides on a date, and next walks through days and minutes until one fits. It
// is slow but simple, and shares no schedule code with what it checks; only the CalendarTime type
// is common to both.
struct CronRule {
    std::set<int> minutes, hours, days, months, weekdays;
    // The stars are remembered apart from the sets, because the sets cannot show them: "*" and
    // "1-31" allow the same days, but combine differently with the weekday field.
    bool dayStar = false;
    bool weekdayStar = false;

    explicit CronRule(std::string line) {
        const std::pair<std::string, std::string> kSpecials[] = {
            {"@yearly", "0 0 1 1 *"}, {"@annually", "0 0 1 1 *"}, {"@monthly", "0 0 1 * *"},
            {"@weekly", "0 0 * * 0"}, {"@daily", "0 0 * * *"},    {"@midnight", "0 0 * * *"},
            {"@hourly", "0 * * * *"},
        };
        // The line must equal the name exactly, so the constructor takes an entry without its
        // command.
        for (const auto& [name, fields] : kSpecials) {
            if (line == name) {
                line = fields;
            }
        }
        std::stringstream stream(line);
        std::string f[5];
        stream >> f[0] >> f[1] >> f[2] >> f[3] >> f[4];
        minutes = fieldValues(f[0], 0, 59);
        hours = fieldValues(f[1], 0, 23);
        days = fieldValues(f[2], 1, 31);
        months = fieldValues(
            f[3], 1, 12,
            {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"},
            1);
        weekdays = fieldValues(f[4], 0, 7, {"sun", "mon", "tue", "wed", "thu", "fri", "sat"});
        // Both 0 and 7 mean Sunday, but c_encoding in dayMatches gives only 0 to 6. Without this,
        // "30 6 * jan-mar/2 7" would never match.
        if (weekdays.contains(7)) {
            weekdays.insert(0);
        }
        dayStar = f[2][0] == '*';
        weekdayStar = f[4][0] == '*';
    }

    bool dayMatches(std::chrono::year_month_day date) const {
        const int weekday =
            static_cast<int>(std::chrono::weekday(std::chrono::sys_days(date)).c_encoding());
        const bool day = days.contains(static_cast<int>(static_cast<unsigned>(date.day())));
        const bool weekdayAllowed = weekdays.contains(weekday);
        const bool dayOk = dayStar || weekdayStar ? day && weekdayAllowed : day || weekdayAllowed;
        return months.contains(static_cast<int>(static_cast<unsigned>(date.month()))) && dayOk;
    }

    // The first minute at or after from that cron runs the entry in, looking at every minute of
    // the days within the horizon.
    std::optional<CalendarTime> next(const CalendarTime& from, int horizonYears) const {
        using namespace std::chrono;
        // A count of days, so that adding one carries over the ends of months and years and
        // through leap days without further rules.
        sys_days day =
            sys_days(year_month_day(year(from.year), month(static_cast<unsigned>(from.month)),
                                    std::chrono::day(static_cast<unsigned>(from.day))));
        // 366 days for each year make the search at least as long as the calendar years asked for:
        // 12 years give 4392 days, while 12 calendar years have at most 4383.
        const sys_days end = day + std::chrono::days{366 * horizonYears};
        for (bool firstDay = true; day < end; day += std::chrono::days{1}, firstDay = false) {
            const year_month_day date(day);
            if (!dayMatches(date)) {
                continue;
            }
            // Only the first day starts at the time of from, and that minute itself counts; later
            // days start at midnight. From 23:59, the first day has just minute 1439 left.
            for (int minute = firstDay ? from.hour * 60 + from.minute : 0; minute < 1440;
                 ++minute) {
                if (hours.contains(minute / 60) && minutes.contains(minute % 60)) {
                    return CalendarTime{static_cast<int>(date.year()),
                                        static_cast<int>(static_cast<unsigned>(date.month())),
                                        static_cast<int>(static_cast<unsigned>(date.day())),
                                        minute / 60, minute % 60};
                }
            }
        }
        // Reached by entries that never run, such as 30 February, after the whole horizon has been
        // tried.
        return std::nullopt;
    }
};

// Serves the failure messages and also the comparison of found and expected times, which therefore
// goes down to the minute and ignores seconds. Fixed widths with leading zeros give one time a
// single spelling.
std::string text(const CalendarTime& t) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute);
    return buffer;
}

// For crontabs that must yield a single entry. EXPECT_EQ records a failure but goes on, so the
// empty case needs its own return: front() of an empty vector is undefined.
CrontabEntry onlyEntry(const std::string& crontab) {
    const auto entries = readCrontab(crontab);
    EXPECT_EQ(entries.size(), 1u);
    return entries.empty() ? CrontabEntry{} : entries.front();
}

// ---- the tests ---------------------------------------------------------------------------

TEST(CrontabTest, TasksFireExactlyWhenCronRunsTheEntries) {
    // The entries cover steps, lists, names in mixed case, both ways of combining the day fields,
    // Sunday as 0 and as 7, dates that some months or years lack, and the special names.
    const char* kEntries[] = {
        "*/15 * * * *",
        "5-10/2 1-3 * * *",
        "0,30 8-17/3 * * MON-Fri",
        // Both day fields restricted: either will do.
        "0 8 1,15 * mon-fri",
        "0 0 13 * 5",
        "15 10 1-7 * 1",
        "0 0 29 2 1",
        "59 23 31 dec sun",
        "0 0 1-31 * 0-6",
        // A day field that begins with "*" restricts together with the other.
        "0 0 */10 * 1",
        "0 0 */2 * sat",
        "0 12 * * */3",
        "30 6 * jan-mar/2 7",
        "0 0 * * 0,7",
        "0 9 * 6-8 1-5",
        "0 0 1 */3 *",
        "0 0 31 * *",
        "0 0 29 2 *",
        "0 0 30 2 *",
        "@yearly",
        "@annually",
        "@monthly",
        "@weekly",
        "@daily",
        "@midnight",
        "@hourly",
    };
    // The starts lie where a search can slip: the last minute before a leap day, a quarter of an
    // hour before a new year, the first minute of a month, and an ordinary time in mid-month.
    const CalendarTime kStarts[] = {
        {2024, 2, 28, 23, 59},  // before a leap day
        {2025, 12, 31, 23, 45},
        {2026, 3, 1, 0, 0},
        {2023, 6, 15, 12, 34},
    };
    // Long enough for the rarest entry that does run, 29 February: from 2024 its four occurrences
    // are in 2024, 2028, 2032 and 2036, and each search has to cross four years at most.
    constexpr int kHorizonYears = 12;
    // A second is 10,000,000 units of TimeValue, so a minute is 600,000,000.
    constexpr TimeValue kOneMinute = 60ull * 10'000'000;
    for (const char* line : kEntries) {
        const CronRule cron(line);
        // readCrontab needs a command after the time fields, while CronRule above takes the bare
        // line.
        const CrontabEntry entry = onlyEntry(std::string(line) + " /bin/true\n");
        // The task gets all schedules of the entry, so that an entry split in two is judged by
        // what both produce together.
        const taskdoc::Task task(entry.program, entry.commandLine, entry.schedules);
        for (const CalendarTime& start : kStarts) {
            SCOPED_TRACE(std::string(line) + " from " + text(start));
            CalendarTime from = start;
            // The next few occurrences, each searched from the minute after the one before.
            for (int i = 0; i < 4; ++i) {
                const std::optional<CalendarTime> expected = cron.next(from, kHorizonYears);
                const TimeValue found = taskdoc::nextOccurrence(task, taskdoc::toTimeValue(from));
                // If cron never runs the entry, the task may have no occurrence before the horizon
                // either. From a start in 2024 this is 1 January 2036, which lies within the days
                // that next has looked through, so an earlier find would be a real difference.
                // Later searches could add nothing, hence the break.
                if (!expected) {
                    const CalendarTime horizon{from.year + kHorizonYears, 1, 1, 0, 0};
                    EXPECT_TRUE(found == taskdoc::kNever || found >= taskdoc::toTimeValue(horizon));
                    break;
                }
                // An ASSERT, since what follows converts found to a calendar time and continues
                // from it, which makes no sense for kNever.
                ASSERT_NE(found, taskdoc::kNever) << "cron runs it at " << text(*expected);
                ASSERT_EQ(text(taskdoc::toCalendarTime(found)), text(*expected));
                // One minute further, because a search from the occurrence itself would find the
                // same one again.
                from = taskdoc::toCalendarTime(found + kOneMinute);
            }
        }
    }
}

TEST(CrontabTest, BothRestrictedDayFieldsGiveTwoSchedulesAndOthersOne) {
    const struct {
        const char* line;
        std::size_t schedules;
    } kCases[] = {
        {"0 8 1,15 * mon-fri x", 2},
        {"0 8 * * mon-fri x", 1},
        {"0 8 */2 * 1 x", 1},
        {"0 8 1 * * x", 1},
        // Both fields allow every day: the two schedules would be one.
        {"0 0 1-31 * 0-6 x", 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(onlyEntry(c.line).schedules.size(), c.schedules);
    }
}

// Lines are counted as they stand in the text, with comments, blank lines and settings included,
// so the first entry has number 6. The last line has no newline and must still be read.
TEST(CrontabTest, SkipsCommentsAndBlankLinesAndNumbersEntriesByLine) {
    const auto entries = readCrontab(
        "# m h dom mon dow command\n"
        "\n"
        "   \t\n"
        "PATH = /usr/bin:/bin\n"
        "  # indented comment\n"
        "0 8 * * * /usr/bin/first\n"
        "@reboot /usr/bin/at-start\n"
        "\t@daily\t/usr/bin/third");
    // Three and not four: the PATH setting makes no entry of its own. The @reboot line does make
    // one, but with a reason for skipping it and without schedules.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].line, 6);
    EXPECT_EQ(entries[0].program, "/usr/bin/first");
    EXPECT_EQ(entries[1].line, 7);
    EXPECT_THAT(entries[1].skipReason, testing::HasSubstr("@reboot"));
    EXPECT_TRUE(entries[1].schedules.empty());
    EXPECT_EQ(entries[2].line, 8);
    EXPECT_EQ(entries[2].program, "/usr/bin/third");
    EXPECT_TRUE(entries[2].skipReason.empty());
}

// ---- system crontabs and environment settings ----------------------------------------------

bool isTestUser(std::string_view name) {
    // The tests hand this to readCrontab to tell user names from commands, so that the results do
    // not depend on the accounts of the machine.
    return name == "root" || name == "alice" || name == "www-data";
}

// In the layout of a distribution's /etc/crontab: settings first, tab-separated fields, a user
// column.
constexpr std::string_view kSystemCrontab =
    "# /etc/crontab: the system's crontab, with a user field\n"
    "SHELL=/bin/sh\n"
    "PATH=/usr/local/sbin:/usr/local/bin:/sbin:/bin:/usr/sbin:/usr/bin\n"
    "\n"
    "# m h dom mon dow user\tcommand\n"
    "12 *\t* * *\troot\tcd / && run-parts --report /etc/cron.hourly\n"
    "40 5\t* * *\talice\t/usr/bin/backup-home\n"
    "05 4\t* * 7\troot\ttest -x /usr/sbin/anacron || { cd / && run-parts /etc/cron.weekly; }\n";

// In the layout of a package's /etc/cron.d file: a MAILTO and a guard before the command.
constexpr std::string_view kCronDFile =
    "# /etc/cron.d/checkfs: a package's scheduled check\n"
    "MAILTO=root\n"
    "\n"
    "30 3 * * 0 root test -e /run/systemd/system || SERVICE_MODE=1 /usr/sbin/checkfs-all -A\n"
    "*/10 * * * * www-data [ -x /usr/lib/checkfs/tick ] && /usr/lib/checkfs/tick\n"
    "@daily root /usr/bin/true\n";

// The first option is false for the user format and true for the system format. Read as a user
// crontab, these files would make "root" the program of their entries, so readCrontab must refuse
// them and point to --system.
TEST(CrontabTest, ASystemCrontabIsRefusedInTheUserFormat) {
    for (const std::string_view crontab : {kSystemCrontab, kCronDFile}) {
        SCOPED_TRACE(crontab);
        try {
            readCrontab(crontab, {false, "root", isTestUser});
            // Reached only when nothing was thrown; without it the test would pass if the crontab
            // were accepted.
            ADD_FAILURE() << "accepted";
        } catch (const CrontabError& error) {
            EXPECT_THAT(error.what(), testing::HasSubstr("'root' after the time fields is a user"));
            EXPECT_THAT(error.what(), testing::HasSubstr("--system"));
        }
    }
    // One entry whose command does not begin with a user name: a user crontab, read as written.
    const auto mixed = readCrontab("0 1 * * * root-report\n0 2 * * * root /usr/bin/x\n",
                                   {false, "root", isTestUser});
    ASSERT_EQ(mixed.size(), 2u);
    // Because "root-report" is no user, the user field cannot be meant in this crontab, and the
    // second line keeps "root" as its program with the rest as arguments.
    EXPECT_EQ(mixed[1].program, "root");
}

// The second option names the importing user. Entries of other users still come back, with a
// reason and without schedules, so the positions in the result follow the lines of the file.
TEST(CrontabTest, ASystemCrontabRunsTheImportingUsersEntriesWithoutTheUserField) {
    const auto etc = readCrontab(kSystemCrontab, {true, "root", isTestUser});
    ASSERT_EQ(etc.size(), 3u);
    EXPECT_EQ(etc[0].line, 6);
    EXPECT_EQ(etc[0].program, "/bin/sh");
    // Splitting the command line again compares the words that the program will receive, not the
    // way they are quoted. The crontab's PATH travels inside the shell's text, as an export on a
    // line before the command.
    EXPECT_EQ(platform::splitCommandLine(etc[0].commandLine),
              (std::vector<std::string>{
                  "-c",
                  "export PATH='/usr/local/sbin:/usr/local/bin:/sbin:/bin:/usr/sbin:/usr/bin'"
                  "\ncd / && run-parts --report /etc/cron.hourly"}));
    EXPECT_EQ(etc[1].line, 7);
    EXPECT_TRUE(etc[1].schedules.empty());
    EXPECT_EQ(etc[1].skipReason,
              "runs as the user 'alice'; only the entries of 'root', who imports them, become "
              "tasks");
    EXPECT_THAT(etc[2].commandLine, testing::HasSubstr("test -x /usr/sbin/anacron ||"));

    const auto package = readCrontab(kCronDFile, {true, "root", isTestUser});
    // Three entries and the MAILTO line, which is reported as a skipped entry of its own because
    // the setting is not kept.
    ASSERT_EQ(package.size(), 4u);
    EXPECT_EQ(package[0].line, 2);
    EXPECT_THAT(package[0].skipReason, testing::StartsWith("MAILTO=root is not kept: "));
    // The guard is the command's own, not a program named "root".
    EXPECT_EQ(package[1].program, "/bin/sh");
    EXPECT_EQ(platform::splitCommandLine(package[1].commandLine),
              (std::vector<std::string>{
                  "-c", "test -e /run/systemd/system || SERVICE_MODE=1 /usr/sbin/checkfs-all -A"}));
    EXPECT_THAT(package[2].skipReason, testing::HasSubstr("'www-data'"));
    EXPECT_EQ(package[3].program, "/usr/bin/true");
    EXPECT_EQ(package[3].schedules.size(), 1u);

    // Read for another user, the same file gives that user's entries.
    const auto forAlice = readCrontab(kSystemCrontab, {true, "alice", isTestUser});
    // Needs no shell, so the program is the path itself and not /bin/sh, although the file sets
    // SHELL and PATH.
    EXPECT_EQ(forAlice[1].program, "/usr/bin/backup-home");
    EXPECT_FALSE(forAlice[0].skipReason.empty());

    try {
        // Here "root" is used up as the user field, which leaves no command; in the user format
        // the same word would be the command.
        readCrontab("0 1 * * * root\n", {true, "root", isTestUser});
        ADD_FAILURE() << "accepted an entry without a command";
    } catch (const CrontabError& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr("the command is missing"));
    }
}

// A setting holds for the lines after it, so the order of the crontab below is part of the test.
// The folder "other" is missing from the first PATH and is the only one in the second, which makes
// "report" fail first and work later.
TEST(CrontabTest, PathFindsProgramsAndShellRunsShellCommands) {
    testsupport::TempHome home;
    home.write("bin/check-mail.sh", "#!/bin/sh\necho \"mail checked $1\"\n");
    home.write("other/report", "#!/bin/sh\necho report\n");
    home.write("plain/not-executable", "");
    // Only these two files get the execute permission; the one in "plain" is left without it to
    // show that being present in a folder of PATH is not enough.
    std::filesystem::permissions(home.file("bin/check-mail.sh"), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    std::filesystem::permissions(home.file("other/report"), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    const std::string path = home.file("bin") + ":" + home.file("plain") + ":/usr/bin:/bin";
    const auto entries = readCrontab(
        "0 8 * * * before-path\n"
        "PATH=" +
        path +
        "\n"
        "0 9-17 * * mon-fri check-mail.sh inbox\n"
        "0 10 * * * not-executable\n"
        "0 11 * * * report\n"
        "0 12 * * * check-mail.sh \"two words\" | tr a-z A-Z\n"
        "SHELL=/bin/bash\n"
        "PATH=\"" +
        home.file("other") +
        "\"\n"
        "0 13 * * * report; echo $BASH_VERSION > /dev/null\n"
        "CRON_TZ=Europe/Berlin\n"
        "TZ=UTC\n"
        "RANDOM_DELAY=30\n"
        "LANG=de_DE.UTF-8\n");
    // Six commands and then four settings that are not kept; the PATH and SHELL lines give no
    // entries.
    ASSERT_EQ(entries.size(), 10u);
    // Before PATH=, a name stays a name, as today.
    EXPECT_EQ(entries[0].program, "before-path");
    // The name is replaced by the full path, so the task does not depend on the PATH it is started
    // with.
    EXPECT_EQ(entries[1].program, home.file("bin/check-mail.sh"));
    EXPECT_EQ(entries[1].commandLine, "inbox");
    // The file is there, in "plain", but is passed over because it cannot be executed.
    EXPECT_EQ(entries[2].skipReason, "'not-executable' is in no folder of PATH=" + path);
    EXPECT_TRUE(entries[2].schedules.empty());
    EXPECT_EQ(entries[3].skipReason, "'report' is in no folder of PATH=" + path);

    // The shell commands run with the crontab's PATH and SHELL, whatever the scheduler's are.
    const std::vector<std::string> scheduler{"PATH=/usr/bin:/bin"};
    EXPECT_EQ(entries[4].program, "/bin/sh");
    // The environment given here has no folder of the temporary home in its PATH, so the script
    // can be found only if the command line brings the crontab's PATH along.
    auto run = testsupport::runProgram(entries[4].program,
                                       platform::splitCommandLine(entries[4].commandLine),
                                       home.path(), scheduler);
    // The quotes must reach the shell intact: "two words" arrives as the single argument $1, and
    // the pipe turns the script's line into capitals.
    EXPECT_EQ(run.out, "MAIL CHECKED TWO WORDS\n") << run.err;
    EXPECT_EQ(entries[5].program, "/bin/bash");
    run = testsupport::runProgram(entries[5].program,
                                  platform::splitCommandLine(entries[5].commandLine), home.path(),
                                  scheduler);
    // From here on PATH holds only the folder "other". That is sufficient, as echo is built into
    // the shell.
    EXPECT_EQ(run.out, "report\n") << run.err;

    const std::pair<int, const char*> kNotKept[] = {
        {10,
         "CRON_TZ=Europe/Berlin is not kept: the tasks fire at the times of the system's time "
         "zone"},
        {11, "TZ=UTC is not kept: the tasks fire at the times of the system's time zone"},
        {12, "RANDOM_DELAY=30 is not kept: the tasks fire at their minute, without a random delay"},
        {13, "LANG=de_DE.UTF-8 is not kept: the tasks run in the scheduler's environment"},
    };
    for (std::size_t i = 0; i < std::size(kNotKept); ++i) {
        EXPECT_EQ(entries[6 + i].line, kNotKept[i].first);
        EXPECT_EQ(entries[6 + i].skipReason, kNotKept[i].second);
        EXPECT_TRUE(entries[6 + i].program.empty());
    }
}

// Each reason is a part of the message, which also has to name the line. The cases go from missing
// fields through unknown names to numbers, steps and ranges that a field does not allow.
TEST(CrontabTest, RefusesTheFirstLineThatIsNoCrontabLine) {
    const struct {
        const char* line;
        const char* reason;
    } kCases[] = {
        {"1 2 3 x", "five fields and a command"},
        {"* * * * *", "the command is missing"},
        {"* * * * *   ", "the command is missing"},
        {"@daily", "the command is missing"},
        {"@often x", "unknown '@often'"},
        {"@Daily x", "unknown '@Daily'"},
        {"60 * * * * x", "bad minute '60': 60 is outside 0-59"},
        {"* 24 * * * x", "bad hour"},
        {"* * 0 * * x", "bad day of the month"},
        {"* * * 13 * x", "bad month"},
        {"* * * * 8 x", "bad day of the week"},
        {"*/0 * * * * x", "a step must be above 0"},
        {"5/2 * * * * x", "a step needs a range"},
        {"10-5 * * * * x", "a range must run upwards"},
        {"1,,2 * * * * x", "a number is missing"},
        {"mon * * * * x", "unknown name 'mon'"},
        {"* * * foo * x", "unknown name 'foo'"},
        {"* * * * mon-fr x", "unknown name 'fr'"},
        {"1-2-3 * * * * x", "unexpected '-'"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line);
        try {
            readCrontab(std::string("0 0 * * * /bin/true\n# fine\n") + c.line + "\n@bad\n");
            ADD_FAILURE() << "accepted";
        } catch (const CrontabError& error) {
            EXPECT_EQ(error.line(), 3);
            EXPECT_THAT(error.what(), testing::StartsWith("line 3: "));
            EXPECT_THAT(error.what(), testing::HasSubstr(c.reason));
        }
    }
}

// A command without shell syntax becomes a program with its arguments; the others become /bin/sh
// with "-c" and the command's text unchanged, apart from the handling of percent signs.
TEST(CrontabTest, CommandsRunTheirProgramDirectlyOrThroughTheShellExactly) {
    const struct {
        const char* command;
        const char* program;
        std::vector<std::string> words;
    } kCases[] = {
        {"/usr/bin/backup --fast -x=1 a,b", "/usr/bin/backup", {"--fast", "-x=1", "a,b"}},
        {"backup.sh", "backup.sh", {}},
        {"  run\t-v  ", "run", {"-v"}},
        // An escaped % is a plain one in cron's command.
        {R"(date +\%Y-\%m)", "date", {"+%Y-%m"}},
        // The shell's own words, and shell syntax.
        {"echo hi", "/bin/sh", {"-c", "echo hi"}},
        {"cd /tmp && make", "/bin/sh", {"-c", "cd /tmp && make"}},
        {"ls > /tmp/out 2>&1", "/bin/sh", {"-c", "ls > /tmp/out 2>&1"}},
        {"a | b; c", "/bin/sh", {"-c", "a | b; c"}},
        {"X=1 prog", "/bin/sh", {"-c", "X=1 prog"}},
        {R"(prog 'single' "double \" quote" \back)",
         "/bin/sh",
         {"-c", R"(prog 'single' "double \" quote" \back)"}},
        {"rm /tmp/*.log", "/bin/sh", {"-c", "rm /tmp/*.log"}},
        {"~/bin/job", "/bin/sh", {"-c", "~/bin/job"}},
        {"prog `date` $HOME # note", "/bin/sh", {"-c", "prog `date` $HOME # note"}},
        // After an unescaped %, the rest is the standard input.
        {"cat%one%two", "/bin/sh", {"-c", "printf %s 'one\ntwo' | {\ncat\n}"}},
        {R"(tr a b%it's\%%)", "/bin/sh", {"-c", "printf %s 'it'\\''s%\n' | {\ntr a b\n}"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.command);
        // In the last cases the first plain % ends the command and further ones become newlines,
        // while \% is a percent sign: it's\%% gives "it's%" and a newline. The apostrophe is
        // written as '\'' because it stands inside single quotes. The input is piped into the
        // command, whose braces stand on lines of their own.
        const CronCommand converted = convertCronCommand(c.command);
        EXPECT_EQ(converted.program, c.program);
        // Compared after splitting, so the test fixes the words that arrive and leaves the quoting
        // of the command line open.
        EXPECT_EQ(platform::splitCommandLine(converted.commandLine), c.words);
    }
}

// The scheduler replaces macros such as $(date) in a command line, while to the shell the same
// text is a command substitution. The conversion must write it so that expanding and then
// splitting gives back the command of the crontab.
TEST(CrontabTest, TheSchedulerFindsNoMacroInAShellCommand) {
    const std::string kCommands[] = {
        "echo $(date) $(TIME) $(Taskpath) >> /tmp/log",
        "echo \"$(Date)\"",
        "x=$$(date)",
    };
    for (const std::string& command : kCommands) {
        SCOPED_TRACE(command);
        const CronCommand converted = convertCronCommand(command);
        // Takes the same steps as a start of the task: macros are expanded first and the words are
        // split afterwards. The path, time and language are fixed values that would show up in the
        // result if a macro were replaced.
        const std::string expanded = scheduler::expandCommandLine(
            converted.commandLine, "/home/u/cron-1.task",
            taskdoc::toTimeValue(CalendarTime{2009, 3, 2, 7, 30}), "en_US");
        EXPECT_EQ(platform::splitCommandLine(expanded), (std::vector<std::string>{"-c", command}));
    }
}

// Runs the converted commands for real, so that quoting, pipe and input are tested together. "wc
// -l%a%b%" counts 2 because the last % ends the second line; "cat%" gets an empty input, without
// even a newline; and "echo 100\% done" has no plain %, so it stays a simple command.
TEST(CrontabTest, TheShellGetsTheTextAfterAPercentSignAsCronGivesIt) {
    testsupport::TempHome home;
    const struct {
        const char* command;
        const char* output;
    } kCases[] = {
        {"cat%line one%line two", "line one\nline two"},
        {R"(tr a-z A-Z%abc\%def)", "ABC%DEF"},
        {"wc -l%a%b%", "2\n"},
        {"cat%", ""},
        {R"(echo 100\% done)", "100% done\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.command);
        const CronCommand converted = convertCronCommand(c.command);
        const auto run = testsupport::runProgram(
            converted.program, platform::splitCommandLine(converted.commandLine), home.path());
        // The error output is added to the message, since a quoting mistake would show there as a
        // complaint of the shell.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.output);
    }
}

}  // namespace
}  // namespace bravik::ctl
