// import_crontab_command.cpp - "bravikctl import-crontab": a crontab's entries as tasks.
#include "ctl/import_crontab_command.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "common/faults.h"
#include "common/file_descriptor.h"
#include "ctl/command_options.h"
#include "ctl/console_strings.h"
#include "ctl/crontab.h"
#include "ctl/schedule_arguments.h"
#include "ctl/service_start.h"
#include "ctl/task_changes.h"
#include "editing/schedule_description.h"
#include "platform/user_account.h"
#include "resources/bravikmc_ids.h"

namespace bravik::ctl {
namespace {

// Makes tasks of a crontab in two passes: the first turns each entry into a plan and checks its
// name, the second writes the plans and prints a line for each. A line that does not parse or a
// name that is taken therefore stops the command before any task is written. An entry that cannot
// be a task stays in the list as a plan without a document, so it is printed in its place with the
// reason. The service and the scheduler are started at the end, and only when a task was written.
constexpr std::string_view kUsage =
    R"(Usage: bravikctl import-crontab [FILE|-] [--system] [--dry-run]

Reads a crontab from FILE, or from the standard input when FILE is '-' or not given, and writes
one task for each entry, named cron-N where N is the entry's line number. The tasks fire when
cron would run the entries: an entry that cron runs on either its days of the month or its days
of the week (neither field begins with '*') gets two schedules. A command with shell syntax
(redirections, pipes, ';', '&&', '$', quotes, globs, an unescaped '%', a word of the shell's own
such as cd or echo) runs as /bin/sh -c 'COMMAND', as cron runs it, the text after an unescaped
'%' as its standard input; any other runs its program directly, with its arguments.

The crontab may hold entries of five fields and a command, or @yearly, @annually, @monthly,
@weekly, @daily, @midnight or @hourly and a command; in a field numbers, names of months and
days (jan, mon, in any letter case), '*', ranges (1-5), lists (1,3) and steps (*/15, 1-30/5);
7 is Sunday as well as 0. Comments and blank lines are left out; @reboot entries are reported
and skipped.

A system crontab (/etc/crontab, /etc/cron.d/*) has a user name after the time fields. Without
--system such a crontab is refused; with it, the user field is read and the entries of other
users than the one importing are reported and skipped.

Environment settings (NAME=value) hold for the entries after them. PATH= is where the program
of an entry that names no folder is found (the task gets its full path; an entry whose program
is in none of its folders is reported and skipped), and the PATH of shell commands. SHELL= is the
shell of shell commands. The tasks run in the scheduler's environment otherwise: any other
setting (MAILTO=, CRON_TZ=, TZ=, RANDOM_DELAY=, ...) is reported with what is lost.

Prints one line per entry and per setting that is not kept, separated by tabs: the line number,
the task's name or "skipped", and the task's schedules as the console describes them (separated
by "; ") or why it was skipped. Then the scheduler is started, as the console starts it after a
change. With a line that is no crontab line, or a name cron-N that a task or alarm already has,
nothing is written.

--system   reads a system crontab, with its user field.
--dry-run  prints the lines, but writes nothing and starts nothing.

Exit status: 0 on success (skipped entries too); 1 when the input cannot be read, or the store,
the tasks folder or a file fails, or the scheduler cannot be started (the tasks stay written);
2 for bad arguments, a line that is no crontab line, a system crontab without --system, or a
name that is taken.
)";

constexpr OptionSpec kOptions[] = {{"--dry-run", false, false}, {"--system", false, false}};

// A file or the standard input that cannot be read; reported with exit code 1.
class InputFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string readInput(const std::string& file) {
    std::ostringstream text;
    if (file == "-") {
        // Input without a single character sets the fail bit of text, but str() still returns an
        // empty string, so empty input is read as a crontab without entries.
        text << std::cin.rdbuf();
        if (std::cin.bad()) {
            throw InputFailure("the standard input cannot be read");
        }
        return text.str();
    }
    // readFile refuses a folder (EISDIR) and whatever else is not a regular file, which a
    // stream would read as empty.
    try {
        return files::readFile(file);
    } catch (const files::RefusedFile& refused) {
        // Its text names the file already.
        throw InputFailure(faults::faultText(refused));
    } catch (const faults::IFaultBase& fault) {
        throw InputFailure(file + ": " + faults::faultText(fault));
    }
}

// What becomes of one entry: a task's document, or the reason it is skipped.
struct Planned {
    int line = 0;
    // Set for skipped entries too, although their line prints "skipped" in its place.
    std::string name;
    // Empty when the entry gets no task. This field alone decides whether the entry's name is
    // checked, whether it is written, and whether its name or "skipped" is printed.
    std::optional<taskdoc::TaskDocument> document;
    // The schedules' descriptions, or the reason.
    std::string text;
};

// Joins the descriptions in the order of the schedules, so an entry with two of them gives "first;
// second". A schedule that cannot be described replaces only its own part of the text.
std::string describeAll(const taskdoc::Task::Schedules& schedules,
                        const editing::ScheduleDescriber& describer) {
    std::string text;
    for (const auto& schedule : schedules) {
        if (!text.empty()) {
            text += "; ";
        }
        // As the console lists it: the reason in place of a description that cannot be made.
        try {
            text += describer.describe(*schedule);
        } catch (const faults::IFaultBase& fault) {
            text += faults::faultText(fault);
        }
    }
    return text;
}

// Begins with a plan that counts as skipped, its text being the skip reason, and makes it a task
// only once the whole document could be built. For an entry that can be a task the reason is
// empty, and the descriptions take its place.
Planned plan(const CrontabEntry& entry, const editing::ScheduleDescriber& describer,
             const faults::Wording& wording) {
    Planned planned{entry.line, "cron-" + std::to_string(entry.line), std::nullopt,
                    entry.skipReason};
    if (!entry.skipReason.empty()) {
        return planned;
    }
    try {
        // The document is built in a local variable and moved into the plan after the last setter.
        // A fault in any of them leaves the plan without a document, so the entry is reported as
        // skipped with the fault's text and the others go on.
        auto document = taskdoc::TaskDocument::create();
        document.setAppName(entry.program);
        document.setCommandLine(entry.commandLine);
        document.replaceSchedules(entry.schedules);
        planned.document = std::move(document);
        planned.text = describeAll(entry.schedules, describer);
    } catch (const faults::IFaultBase& fault) {
        // A command with a character that a task file cannot hold.
        planned.text = faults::faultText(fault, wording);
    }
    return planned;
}

int importCrontab(const ParsedOptions& options, Session& session) {
    if (options.words.size() > 1) {
        throw BadArguments("give at most one FILE");
    }
    const std::string text = readInput(options.words.empty() ? "-" : options.words.front());
    CrontabFormat format;
    // With the option, entries of users other than this one come back as skipped. Without it,
    // isUserName lets the reader recognise a crontab such as "0 5 * * * root /usr/bin/backup",
    // where "root" would otherwise become the command.
    format.system = options.has("--system");
    format.user = platform::userName();
    format.isUserName = platform::isUserName;
    std::vector<CrontabEntry> entries;
    try {
        entries = readCrontab(text, format);
    } catch (const CrontabError& error) {
        throw Refusal(error.what());
    }

    const auto strings = openConsoleStrings(session.settings());
    const editing::ScheduleDescriber describer(*strings, consoleDescriptionLocales(*strings));
    taskdoc::TaskStore store(session.settings());
    std::vector<Planned> plans;
    // This loop must finish before the next one writes: a taken name found at the last entry then
    // still leaves the store as it was. It runs with --dry-run too, which therefore reports a
    // taken name as a real import would.
    for (const CrontabEntry& entry : entries) {
        plans.push_back(plan(entry, describer, resources::wordingOf(*strings)));
        if (plans.back().document) {
            checkNewTaskName(store, plans.back().name, *strings,
                             resources::ids::bravikmc::kTaskExists);
        }
    }

    const bool write = !options.has("--dry-run");
    bool written = false;
    // Each line is printed after its task is written, so outside a dry run a printed name stands
    // for a stored task.
    for (const Planned& planned : plans) {
        if (planned.document && write) {
            writeNewTask(store, planned.name, taskdoc::TaskState::Enabled, *planned.document);
            warnIfNoTimeAhead(session, "import-crontab", planned.name, planned.document->task());
            written = true;
        }
        session.out() << planned.line << '\t' << (planned.document ? planned.name : "skipped")
                      << '\t' << planned.text << '\n';
    }
    // True for a dry run and for a crontab whose entries were all skipped: nothing changed, so
    // nothing is started.
    if (!written) {
        return kExitSuccess;
    }
    // The service comes first, then the scheduler, whose result becomes the exit code of the
    // command.
    ensureServiceAfterChange(session, "import-crontab");
    return startSchedulerAfterChange(session, "import-crontab", *strings);
}

}  // namespace

int runImportCrontabCommand(std::span<const std::string> args, Session& session) {
    if (isHelpRequest(args)) {
        session.out() << kUsage;
        return kExitSuccess;
    }
    // InputFailure is caught inside the function passed on, so it gives exit code 1 here; every
    // other exception goes through to runReporting.
    return runReporting(session, "import-crontab", "import-crontab", [&]() -> int {
        try {
            return importCrontab(parseOptions(args, kOptions), session);
        } catch (const InputFailure& failure) {
            session.err() << "bravikctl import-crontab: " << failure.what() << '\n';
            return kExitFailure;
        }
    });
}

}  // namespace bravik::ctl
