// program_editors.cpp - the editors the console's items open.
#include "console/program_editors.h"

namespace bravik::console {

EditorFlags ProgramEditors::editTask(QWidget*, TaskModel&) {
    // FIXME: runs the task editor once it exists; until then every edit is cancelled.
    return {};
}

EditorFlags ProgramEditors::editAlarm(QWidget*, TaskModel&) {
    // FIXME: runs the alarm editor once it exists; until then every edit is cancelled.
    return {};
}

}  // namespace bravik::console
