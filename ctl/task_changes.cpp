// task_changes.cpp - names, new task files and the scheduler's start for bravikctl's changes.
#include "ctl/task_changes.h"

#include <ostream>

#include "common/faults.h"
#include "ctl/console_strings.h"
#include "ctl/schedule_arguments.h"
#include "editing/companion_launch.h"
#include "editing/schedule_list.h"
#include "editing/task_changes.h"
#include "platform/file_system.h"
#include "resources/bravikmc_ids.h"
#include "taskdoc/occurrence.h"

namespace bravik::ctl {
namespace {

using namespace resources::ids;

// The console asks whether to replace the other task; here the first line says why the name is
// refused.
std::string firstLine(const std::string& text) {
    // Without a line break, find returns npos and substr gives the whole text.
    return text.substr(0, text.find('\n'));
}

}  // namespace

// The name's form is checked before the store is asked whether it is taken, so a malformed name
// gets its own message. Returning normally means the name can be used; both refusals leave by
// exception.
void checkNewTaskName(taskdoc::TaskStore& store, std::string_view name,
                      const resources::ResourceModule& strings, unsigned takenMessage) {
    if (const editing::NameCheck check = editing::checkNewTaskName(store, name); !check) {
        throw Refusal(
            faults::faultText(editing::nameRefusal(check), resources::wordingOf(strings)));
    }
    if (!store.isTaskNameFree(name)) {
        throw Refusal(firstLine(consoleMessage(strings, takenMessage, std::string(name))));
    }
}

taskdoc::Task::Schedules schedulesFromArguments(const std::vector<std::string>& texts,
                                                const resources::ResourceModule& strings) {
    editing::ScheduleList list;
    for (const std::string& text : texts) {
        // Every text is parsed before the list is tested for being empty, so a schedule that does
        // not parse is reported as such, not as a missing one.
        list.append(parseSchedule(text));
    }
    if (list.empty()) {
        throw Refusal(strings.string(bravikmc::kNoSchedule));
    }
    return list.entries();
}

std::string taskDocumentPath(const settings::Reader& settings, const std::string& fileOrName) {
    // An existing path wins over a task of the same name: with a file called backup in the current
    // directory, "backup" means that file. The store is opened only for a bare word that names
    // nothing on disk.
    if (platform::queryAttributes(fileOrName) == 0 || fileOrName.find('/') != std::string::npos) {
        return fileOrName;
    }
    taskdoc::TaskStore store(settings);
    const auto file = store.findTask(fileOrName);
    if (!file) {
        throw editing::NoSuchTask(fileOrName);
    }
    return store.filePath(*file);
}

void writeNewTask(taskdoc::TaskStore& store, std::string_view name, taskdoc::TaskState state,
                  const taskdoc::TaskDocument& document) {
    editing::TaskChanges(store).create(name, state, document, editing::Replacing::No);
}

// Only prints; the caller's exit code does not depend on it. It must be called after saving,
// because the message says the task was saved.
void warnIfNoTimeAhead(Session& session, std::string_view command, std::string_view name,
                       const taskdoc::Task& task) {
    try {
        if (taskdoc::nextOccurrence(task, taskdoc::localTimeNow()) != taskdoc::kNever) {
            return;
        }
    } catch (const faults::IFaultBase&) {
        return;  // the scheduler reports what it cannot compute
    }
    session.err() << "bravikctl " << command << ": warning: '" << name
                  << "' has no time from now on, so it will not run; it was saved all the same\n";
}

int startSchedulerAfterChange(Session& session, std::string_view command,
                              const resources::ResourceModule& strings) {
    try {
        editing::startScheduler(session.settings());
        return kExitSuccess;
    } catch (...) {
        // The text comes from the exception being handled, so this must stay inside the handler.
        // The console's "unexpected error" string is the fallback wording.
        const std::string reason = faults::currentExceptionText(
            faults::TextRule::AnyFault, strings.string(bravikmc::kUnexpectedError));
        session.err() << "bravikctl " << command << ": "
                      << consoleMessage(strings, bravikmc::kCantUpdateTasks, reason) << '\n';
    }
    return kExitFailure;
}

// The first three handlers only print and fall through to the shared kExitBadArguments at the end,
// while the fault handler returns its own code; a handler added here must do one or the other.
// Only BadArguments points to the help, since the other failures are not about how the command is
// written. Exceptions of other types pass through to the caller.
int runReporting(Session& session, std::string_view command, std::string_view helpCommand,
                 const std::function<int()>& body) {
    std::ostream& err = session.err();
    try {
        return body();
    } catch (const BadArguments& error) {
        err << "bravikctl " << command << ": " << error.what() << "\nTry 'bravikctl " << helpCommand
            << " --help'.\n";
    } catch (const Refusal& error) {
        err << "bravikctl " << command << ": " << error.what() << '\n';
    } catch (const taskdoc::Task::InvalidFormatException& error) {
        err << "bravikctl " << command << ": invalid schedule: " << formatErrorText(error) << '\n';
    } catch (const faults::IFaultBase& fault) {
        err << "bravikctl " << command << ": " << consoleFaultText(session.settings(), fault)
            << '\n';
        return kExitFailure;
    }
    return kExitBadArguments;
}

}  // namespace bravik::ctl
