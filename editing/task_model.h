// task_model.h - the task an editor works on: its document, its name and its state.
#pragma once

#include <functional>
#include <string>

#include "editing/editor_flags.h"

#include "taskdoc/task_document.h"
#include "taskdoc/task_store.h"

namespace bravik::editing {

// Owned by the action that opens the editor. The editors change the document and the name only
// when Done succeeds; the state is the caller's and no editor changes it.
struct TaskModel {
    taskdoc::TaskDocument document;
    std::string name;
    taskdoc::TaskState state = taskdoc::TaskState::Enabled;
    // A document that has no file yet (New Alarm, New Task): Done writes it even when no field
    // was changed; only Cancel writes nothing.
    bool isNew = false;
    // Writes the task once Done has passed its checks, before the editor closes, given Done's
    // result flags: a failure is shown over the editor, which stays open with every field as the
    // user typed it. Empty when the caller writes after the editor has closed.
    std::function<void(const TaskModel&, EditorFlags)> write{};
};

}  // namespace bravik::editing
