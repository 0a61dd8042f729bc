// task_command.cpp - "bravikctl task": the console's New Task, Enable, Disable and Delete from the
// command line, and a task's fields.
#include "ctl/task_command.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string_view>

#include "common/faults.h"
#include "ctl/alarm_command.h"
#include "ctl/command_options.h"
#include "ctl/console_strings.h"
#include "ctl/occurrence_text.h"
#include "ctl/schedule_arguments.h"
#include "ctl/service_start.h"
#include "ctl/task_changes.h"
#include "editing/alarm_commit.h"
#include "editing/schedule_description.h"
#include "editing/task_changes.h"
#include "editing/task_commit.h"
#include "resources/bravikmc_ids.h"
#include "taskdoc/occurrence.h"

namespace bravik::ctl {
namespace {

using namespace resources::ids::bravikmc;

// Carries out the task subcommands against the tasks folder. runTaskCommand splits off the
// subcommand, parses its options and dispatches to one function per subcommand, all inside
// runReporting, which turns exceptions into messages and exit codes. add, enable, disable and
// remove change the files first and then start the scheduler, whose result becomes the exit code;
// add and enable also make sure the notification service runs. show only reads. Each function
// opens its own TaskStore from the session's settings, so no state is shared between them except
// the session.
constexpr std::string_view kUsage =
    R"(Usage: bravikctl task add NAME --program PATH [--args 'COMMAND LINE']
                           --schedule 'ATTRIBUTES' [--schedule 'ATTRIBUTES'...] [--disabled]
       bravikctl task show NAME
       bravikctl task enable NAME
       bravikctl task disable NAME
       bravikctl task remove NAME

Creates, shows, enables, disables and removes the tasks and alarms of the tasks folder, as the
console's New Task, Enable, Disable and Delete do. After each change the scheduler is started, as
the console starts it, so that it registers the next wake-up at once.

add      writes the new task NAME.task (NAME.task.disabled with --disabled) atomically: a
         reader never sees half a file. NAME is refused as the console refuses it: empty,
         holding '/' or a NUL, or the name of a task or alarm already there (letter case
         aside); spaces around it are dropped. Warns when PATH names no file and, as a bare
         name, nothing in PATH.
show     prints the task's fields, one per line, a name and a value separated by a tab: name,
         state (enabled or disabled), kind (task or alarm), program, command line; for an alarm
         also message, ring, and sound and volume when it rings; then one line per schedule with
         its attributes and its description as the console shows it, and "next" with each of
         the next five occurrences from now (YYYY-MM-DDTHH:MM+HH:MM, as next prints them), or
         "never".
enable   enables the task; nothing happens when it is enabled.
disable  disables the task; nothing happens when it is disabled.
remove   deletes the task's files, without asking.

NAME        the task's name: its file name without .task; show, enable, disable and remove
            also find it in another letter case.
PATH        the program to start: a path, or a name looked up in PATH.
COMMAND LINE
            the program's arguments as one text, split as every Bravik program splits it
            (white space, and "double quotes" around a word with spaces); $(Date), $(Time)
            and $(Taskpath) are replaced when the task starts.
ATTRIBUTES  a schedule as 'bravikctl next --schedule' takes it, for example
            'minutes=0 hours=7 daysOfWeek=1-5'; give --schedule once for each schedule.

Exit status: 0 on success; 1 when there is no such task, or the store, the tasks folder or a file
fails, or the scheduler cannot be started (the change stays done); 2 for bad arguments, an
invalid schedule or a refused name.
)";

// The first flag is set for the options that are followed by a value, the second only for
// --schedule, which may be given several times.
constexpr OptionSpec kAddOptions[] = {
    {"--program", true, false},
    {"--args", true, false},
    {"--schedule", true, true},
    {"--disabled", false, false},
};

// A task that does not exist or does not load; reported with exit code 1.
class TaskFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Shared by all subcommands, so that none or several names are refused in the same words.
std::string onlyName(const ParsedOptions& options, std::string_view subcommand) {
    if (options.words.size() != 1) {
        throw BadArguments(std::string(subcommand) + " takes one NAME");
    }
    return options.words.front();
}

// Everything that can be refused is checked before the file is written, so a bad name, program or
// schedule leaves the folder unchanged. After the write, problems with the service or the
// scheduler are reported but do not undo it.
int addTask(const ParsedOptions& options, Session& session) {
    const std::string name = editing::trimSpaces(onlyName(options, "add"));
    const std::string* program = options.value("--program");
    if (!program) {
        throw BadArguments("add needs --program");
    }
    const auto strings = openConsoleStrings(session.settings());
    const std::string application = editing::trimSpaces(*program);
    // Tested after trimming, so a program of spaces alone is refused like an empty one. This needs
    // the console's strings, which is why they are opened first.
    if (application.empty()) {
        throw Refusal(strings->string(kEmptyApplication));
    }
    const taskdoc::Task::Schedules schedules =
        schedulesFromArguments(options.values("--schedule"), *strings);
    taskdoc::TaskStore store(session.settings());
    // Uses the trimmed name, the same one the file is then written under; checking the raw
    // argument could pass a name that differs from the one saved.
    checkNewTaskName(store, name, *strings, kTaskExists);

    taskdoc::TaskDocument document = taskdoc::TaskDocument::create();
    document.setAppName(application);
    // Without --args the command line is stored as empty text.
    document.setCommandLine(
        editing::trimSpaces(options.value("--args") ? *options.value("--args") : std::string()));
    document.replaceSchedules(schedules);
    // Only a warning: the task is still written, as the program may be installed later.
    if (!editing::applicationExists(application)) {
        session.err() << "bravikctl task add: warning: '" << application
                      << "' names no file, and nothing in PATH\n";
    }
    writeNewTask(
        store, name,
        options.has("--disabled") ? taskdoc::TaskState::Disabled : taskdoc::TaskState::Enabled,
        document);
    // A disabled task does not run whatever its schedule says, so the warning is left to "task
    // enable", which makes the same check.
    if (!options.has("--disabled")) {
        warnIfNoTimeAhead(session, "task add", name, document.task());
    }
    // The service comes first and can only warn; the scheduler's start decides the exit code, so a
    // failure there gives 1 although the task is saved.
    ensureServiceAfterChange(session, "task add");
    return startSchedulerAfterChange(session, "task add", *strings);
}

// The task's file, by the one rule of the console and the scheduler (TaskStore::findTask).
taskdoc::TaskFile findTask(taskdoc::TaskStore& store, std::string_view name) {
    auto file = store.findTask(name);
    if (!file) {
        throw editing::NoSuchTask(name);
    }
    return *std::move(file);
}

void printAlarmFields(std::ostream& out, const taskdoc::TaskDocument& document) {
    const editing::AlarmSettings alarm = editing::readAlarmSettings(document.reminder());
    // Sound and volume lines appear only for ring types that play a sound, so a reader of this
    // output must not count on them.
    out << "message\t" << alarm.message << '\n' << "ring\t" << ringTypeText(alarm.ringType) << '\n';
    if (editing::playsSound(alarm.ringType)) {
        // The stored index counts down from full volume in steps of 10: index 0 prints 100, index
        // 3 prints 70.
        out << "sound\t" << alarm.soundPath << '\n'
            << "volume\t" << 100 - 10 * alarm.volumeIndex << '\n';
    }
}

int showTask(const ParsedOptions& options, Session& session) {
    const std::string name = onlyName(options, "show");
    taskdoc::TaskStore store(session.settings());
    const taskdoc::TaskFile file = findTask(store, name);
    const std::string path = store.filePath(file);
    // Held in an optional so that the try block covers the opening alone while the document stays
    // usable after it.
    std::optional<taskdoc::TaskDocument> opened;
    try {
        opened = taskdoc::TaskDocument::open(path);
    } catch (const taskdoc::Task::InvalidFormatException& error) {
        // Turned into a TaskFailure because runReporting would report the format error as an
        // invalid schedule argument with exit code 2. Here the fault lies in the file, so the
        // message names its path and the code is 1.
        throw TaskFailure(path + ": " + formatErrorText(error));
    }
    const taskdoc::TaskDocument& document = *opened;
    const taskdoc::Task task = document.task();
    const auto strings = openConsoleStrings(session.settings());
    const editing::ScheduleDescriber describer(*strings, consoleDescriptionLocales(*strings));

    std::ostream& out = session.out();
    out << "name\t" << file.taskName << '\n'
        << "state\t" << (file.state == taskdoc::TaskState::Enabled ? "enabled" : "disabled") << '\n'
        << "kind\t" << (document.hasReminder() ? "alarm" : "task") << '\n'
        << "program\t" << task.appName() << '\n'
        << "command line\t" << task.commandLine() << '\n';
    if (document.hasReminder()) {
        printAlarmFields(out, document);
    }
    for (const auto& schedule : task.schedules()) {
        out << "schedule\t" << scheduleAttributesText(*schedule) << '\t';
        // As the console lists it: the reason in place of a description that cannot be made.
        try {
            out << describer.describe(*schedule) << '\n';
        } catch (const faults::IFaultBase& fault) {
            // The schedule's attributes and the tab are already written at this point, so the
            // reason fills the description's place and the line keeps its columns. The loop then
            // goes on with the next schedule.
            out << faults::faultText(fault) << '\n';
        }
    }
    // The search covers the whole task, so occurrences of different schedules come merged in order
    // of time. If only two remain, two "next" lines are followed by a "next" line with "never".
    printOccurrences(
        out, taskdoc::localTimeNow(), 5,
        [&](taskdoc::TimeValue bound) { return taskdoc::nextOccurrence(task, bound); }, "next\t");
    return kExitSuccess;
}

// Each result of the change is handled before anything is started: an unknown name throws, and a
// task already in the wanted state ends with success at once, without starting the service or the
// scheduler.
int setEnabled(const ParsedOptions& options, Session& session, taskdoc::TaskState state,
               std::string_view subcommand) {
    const std::string name = onlyName(options, subcommand);
    taskdoc::TaskStore store(session.settings());
    switch (editing::TaskChanges(store).setEnabled(name, state)) {
        case editing::StateChange::NoSuchTask:
            throw editing::NoSuchTask(name);
        case editing::StateChange::AlreadyInState:
            return kExitSuccess;
        case editing::StateChange::Changed:
            break;
    }
    // Disabling makes nothing new come due, so the time check and the service are for enabling
    // only.
    if (state == taskdoc::TaskState::Enabled) {
        // Looked up again after the change, because the task's path is needed and setEnabled
        // reports only what happened. If the task is not found now, the warning is simply skipped.
        if (const auto file = store.findTask(name)) {
            warnIfNoTimeAhead(session, "task enable", name,
                              taskdoc::loadTask(store.filePath(*file)));
        }
        ensureServiceAfterChange(session, "task enable");
    }
    const auto strings = openConsoleStrings(session.settings());
    return startSchedulerAfterChange(session, "task " + std::string(subcommand), *strings);
}

int removeTask(const ParsedOptions& options, Session& session) {
    const std::string name = onlyName(options, "remove");
    taskdoc::TaskStore store(session.settings());
    // A false result means there was nothing to delete; throwing here keeps the scheduler from
    // being started for no change.
    if (!editing::TaskChanges(store).remove(name)) {
        throw editing::NoSuchTask(name);
    }
    const auto strings = openConsoleStrings(session.settings());
    return startSchedulerAfterChange(session, "task remove", *strings);
}

}  // namespace

// The subcommand becomes part of the message prefix, as in "bravikctl task add: ...", and is left
// out when no word was given. Help is answered before any option is parsed.
int runTaskCommand(std::span<const std::string> args, Session& session) {
    if (isHelpRequest(args)) {
        session.out() << kUsage;
        return kExitSuccess;
    }
    const std::string subcommand = args.empty() ? std::string() : args.front();
    const std::string command = "task" + (subcommand.empty() ? "" : " " + subcommand);
    return runReporting(session, command, "task", [&]() -> int {
        // subspan(1) is not allowed on an empty span, so no arguments at all are passed on as they
        // are.
        const auto rest = args.empty() ? args : args.subspan(1);
        // add goes first because it alone has options; the other subcommands are parsed with an
        // empty option table.
        if (subcommand == "add") {
            return addTask(parseOptions(rest, kAddOptions), session);
        }
        const ParsedOptions options = parseOptions(rest, {});
        try {
            if (subcommand == "show") {
                return showTask(options, session);
            }
            if (subcommand == "enable" || subcommand == "disable") {
                return setEnabled(options, session,
                                  subcommand == "enable" ? taskdoc::TaskState::Enabled
                                                         : taskdoc::TaskState::Disabled,
                                  subcommand);
            }
            if (subcommand == "remove") {
                return removeTask(options, session);
            }
        } catch (const TaskFailure& failure) {
            session.err() << "bravikctl " << command << ": " << failure.what() << '\n';
            return kExitFailure;
        }
        // Reached only when no subcommand matched, as every branch above returns. runReporting
        // prints it with the pointer to the help and returns kExitBadArguments.
        throw BadArguments(subcommand.empty() ? "give add, show, enable, disable or remove"
                                              : "unknown subcommand '" + subcommand + "'");
    });
}

}  // namespace bravik::ctl
