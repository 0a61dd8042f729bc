// task_commit.h - the checks of the task editor's Done and what it writes into the task.
#pragma once

#include <string>

#include "common/resource_module.h"
#include "console/editors/editor_flags.h"
#include "console/editors/schedule_list.h"
#include "console/editors/task_model.h"

namespace bravik::taskdoc {
class TaskStore;
}

namespace bravik::console {

// How the checks talk to the user: the editor shows message boxes, tests answer from a script.
class EditorPrompts {
public:
    virtual ~EditorPrompts() = default;
    // A warning with the caption "Warning".
    virtual void warn(const std::string& text) = 0;
    // A Yes/No question with the caption "Warning"; true for Yes.
    virtual bool ask(const std::string& text) = 0;
};

// The task editor's fields as the user left them, each stripped of leading and trailing spaces.
struct TaskFields {
    std::string name;
    std::string application;
    std::string commandLine;
};

enum class TaskField { None, Name, Occurs, Application, CommandLine };

struct CommitOutcome {
    bool committed = false;
    // Where the focus goes when a check failed.
    TaskField focus = TaskField::None;
};

// The checks of Done, in this order; the first that fails ends them:
//   1. the name is empty (190) or holds "/" (273) or a NUL (274);
//   2. a new name (not a change of letter case only) that another task has: question 194;
//   3. with FieldsChanged: the application is empty (192); it names no existing file or folder
//      and, as a bare name, nothing in PATH: question 193; a change here rewrites the schedules;
//   4. with SchedulesChanged: no schedule (195).
// Only when every check passes is the model written: the program and command line (an empty one
// removes "cmd"), the schedules (FieldsChanged is added then) and the new name (NameChanged), so
// that a failed Done or a Cancel after it leaves the model as it was.
// The document's setters may throw faults; the editor reports them.
CommitOutcome commitTask(TaskModel& model, const TaskFields& fields, const ScheduleList& schedules,
                         EditorFlags& flags, taskdoc::TaskStore& store, EditorPrompts& prompts,
                         const resources::ResourceModule& strings);

// True when the program named by application can be found: an existing file or folder at that
// path, or, for a bare name, an executable in PATH.
bool applicationExists(const std::string& application);

// Text stripped of leading and trailing U+0020; other white space stays.
std::string trimSpaces(std::string_view text);

}  // namespace bravik::console
