// task_changes.h - what the bravikctl commands that change tasks share with the console: the names
// it takes for a new task, how a new task's file is written, and the scheduler's start after a
// change; and how these commands report what goes wrong.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/resource_module.h"
#include "ctl/command.h"
#include "taskdoc/task_document.h"
#include "taskdoc/task_store.h"

namespace bravik::ctl {

// Something the console would refuse as well (a name, a missing schedule or sound), with its
// message; reported with exit code 2.
class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws Refusal with the console's message when name cannot be a new task's or alarm's: refused
// by editing::checkNewTaskName (empty, "/", NUL, a control character, too long for the tasks
// folder), or taken by a task or an alarm under the store's name rule (takenMessage, 194 for a
// task or 191 for an alarm, without the question that follows it in the console).
void checkNewTaskName(taskdoc::TaskStore& store, std::string_view name,
                      const resources::ResourceModule& strings, unsigned takenMessage);

// The schedules written as texts for parseSchedule, each once as the console's schedule list
// keeps them. Throws Refusal with the console's message (195) when there is none.
taskdoc::Task::Schedules schedulesFromArguments(const std::vector<std::string>& texts,
                                                const resources::ResourceModule& strings);

// The task document that a FILE argument means: the path itself when something is there, else,
// for a word without '/', the file of the task of that name (TaskStore::findTask, as the console
// and "bravikctl task" find it), throwing editing::NoSuchTask when there is none. Any other path
// is returned as it is, so that loading it says what is missing.
std::string taskDocumentPath(const settings::Reader& settings, const std::string& fileOrName);

// Saves document atomically as the file of a new task, creating the tasks folder when it is
// missing (editing::TaskChanges::create, replacing nothing).
void writeNewTask(taskdoc::TaskStore& store, std::string_view name, taskdoc::TaskState state,
                  const taskdoc::TaskDocument& document);

// A schedule that has no time from now on (a Once date in the past, a year range that has ended,
// a date that never comes) is saved as asked, but the user is told on standard error that it
// will not run.
void warnIfNoTimeAhead(Session& session, std::string_view command, std::string_view name,
                       const taskdoc::Task& task);

// Starts the scheduler as the console does after every change, so that it reads the tasks again
// and registers the next wake-up at once. When it cannot be started, prints the console's message
// (148) and returns kExitFailure; the change stays done. Otherwise kExitSuccess.
int startSchedulerAfterChange(Session& session, std::string_view command,
                              const resources::ResourceModule& strings);

// Runs body and reports the failures these commands expect as "bravikctl COMMAND: ...": bad
// arguments (with a pointer to "bravikctl HELPCOMMAND --help"), a Refusal and an invalid schedule
// with kExitBadArguments, a fault with kExitFailure. Returns body's exit code otherwise.
int runReporting(Session& session, std::string_view command, std::string_view helpCommand,
                 const std::function<int()>& body);

}  // namespace bravik::ctl
