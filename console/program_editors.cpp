// program_editors.cpp - the editors the console's items open.
#include "console/program_editors.h"

#include "console/editors/alarm_editor.h"
#include "console/editors/task_editor.h"

namespace bravik::console {

EditorFlags ProgramEditors::editTask(QWidget* owner, TaskModel& model) {
    return runTaskEditor(owner, model, m_context);
}

EditorFlags ProgramEditors::editAlarm(QWidget* owner, TaskModel& model) {
    return runAlarmEditor(owner, model, m_context);
}

// The qualifier picks the free function of the namespace; unqualified, the name would find this
// one-argument member first and the call with two arguments would not compile.
bool ProgramEditors::editAlarmTemplate(QWidget* owner) {
    return console::editAlarmTemplate(owner, m_context);
}

}  // namespace bravik::console
