// program_editors.h - the editors the console's items open.
#pragma once

#include "console/editors/editor_context.h"
#include "console/task_list_item.h"

namespace bravik::console {

// context must outlive the launcher.
class ProgramEditors final : public EditorLauncher {
public:
    explicit ProgramEditors(const EditorContext& context) : m_context(context) {}

    EditorFlags editTask(QWidget* owner, TaskModel& model) override;
    EditorFlags editAlarm(QWidget* owner, TaskModel& model) override;
    bool editAlarmTemplate(QWidget* owner) override;

private:
    const EditorContext& m_context;
};

}  // namespace bravik::console
