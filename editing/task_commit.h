// task_commit.h - the checks of the editors' Done that tasks and alarms share, the task's own,
// and what they write into the model.
#pragma once

#include <functional>
#include <string>

#include "common/resource_module.h"
#include "editing/editor_flags.h"
#include "editing/schedule_list.h"
#include "editing/task_model.h"

namespace bravik::taskdoc {
class TaskStore;
}

namespace bravik::editing {

// How the checks talk to the user: the editor shows message boxes, tests answer from a script.
class EditorPrompts {
public:
    virtual ~EditorPrompts() = default;
    // A warning with the caption "Warning".
    virtual void warn(const std::string& text) = 0;
    // A Yes/No question with the caption "Warning"; true for Yes.
    virtual bool ask(const std::string& text) = 0;
};

// The fields of the editors that a failed check of Done puts the focus on.
enum class EditorField { None, Name, Occurs, Application, CommandLine, Sound };

struct CommitOutcome {
    bool committed = false;
    // Where the focus goes when a check failed.
    EditorField focus = EditorField::None;
};

// What one kind of document adds to the checks of Done that tasks and alarms share.
struct DocumentFields {
    // The question when a new name is taken; "%1" is the task that would be replaced.
    unsigned nameTakenQuestion = 0;
    // The checks of the kind's own fields, run only with FieldsChanged: the field to focus when
    // one failed (it has told the user), else EditorField::None.
    std::function<EditorField()> check;
    // Writes the fields into the document, only with FieldsChanged and once every check passed.
    std::function<void(taskdoc::TaskDocument&)> write;
};

// The checks of Done, in this order; the first that fails ends them:
//   1. a name that is new (any change, one of letter case only too, and every name of a new
//      model) fails checkNewTaskName: its refusal is shown;
//   2. a new name that other tasks have (sameTaskName; the edited task itself aside): the
//      question fields.nameTakenQuestion, naming the first of them, which the change replaces;
//   3. with FieldsChanged, or for a new model (it is written whatever was changed): the kind's
//      own checks; a change here rewrites the schedules;
//   4. with SchedulesChanged: no schedule (195).
// Only when every check passes is the model written: the fields, the schedules (FieldsChanged is
// added then) and a name that differs in any way (NameChanged), so that a failed Done or a Cancel
// after it leaves the model as it was. The document's setters may throw faults; the editor
// reports them.
CommitOutcome commitEdits(TaskModel& model, const std::string& name, const ScheduleList& schedules,
                          EditorFlags& flags, taskdoc::TaskStore& store, EditorPrompts& prompts,
                          const resources::ResourceModule& strings, const DocumentFields& fields);

// The task editor's fields as the user left them, each stripped of leading and trailing spaces.
struct TaskFields {
    std::string name;
    std::string application;
    std::string commandLine;
};

// commitEdits for a task: its question is 194; its own checks are an empty application (192)
// and one that names no existing file or folder and, as a bare name, nothing in PATH (question
// 193); it writes the program and the command line (an empty one removes "cmd").
CommitOutcome commitTask(TaskModel& model, const TaskFields& fields, const ScheduleList& schedules,
                         EditorFlags& flags, taskdoc::TaskStore& store, EditorPrompts& prompts,
                         const resources::ResourceModule& strings);

// True when the program named by application can be found: an existing file or folder at that
// path, or, for a bare name, an executable in PATH.
bool applicationExists(const std::string& application);

// Text stripped of leading and trailing U+0020; other white space stays.
std::string trimSpaces(std::string_view text);

}  // namespace bravik::editing
