// program_editors.cpp - the editors the console's items open.
#include "console/program_editors.h"

#include "console/editors/task_editor.h"

namespace bravik::console {

EditorFlags ProgramEditors::editTask(QWidget* owner, TaskModel& model) {
    return runTaskEditor(owner, model, m_context);
}

EditorFlags ProgramEditors::editAlarm(QWidget*, TaskModel&) {
    // FIXME: runs the alarm editor once it exists; until then every edit of an alarm is cancelled.
    return {};
}

}  // namespace bravik::console
