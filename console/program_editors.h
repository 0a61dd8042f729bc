// program_editors.h - the editors the console's items open.
#pragma once

#include "console/task_list_item.h"

namespace bravik::console {

class ProgramEditors final : public EditorLauncher {
public:
    EditorFlags editTask(QWidget* owner, TaskModel& model) override;
    EditorFlags editAlarm(QWidget* owner, TaskModel& model) override;
};

}  // namespace bravik::console
