// task_editor.h - the editor of a task: its name, schedules, program and command line.
#pragma once

#include "console/editors/document_editor.h"

namespace bravik::console {

class PickerEdit;

// The shared fields, then the program and its command line (commitTask). The tasks folder is
// only asked whether a name is taken.
class TaskEditor : public DocumentEditor {
    Q_OBJECT

public:
    TaskEditor(QWidget* parent, TaskModel& model, const EditorContext& context);
    ~TaskEditor() override;

    PickerEdit& applicationField() const { return *m_application; }
    QLineEdit& commandLineField() const { return *m_commandLine; }

protected:
    CommitOutcome commit() override;
    TimeOfDay newScheduleTime() const override;
    QWidget* kindField(EditorField field) const override;

private:
    void chooseApplication();

    PickerEdit* m_application;
    QLineEdit* m_commandLine;
};

// Runs the task editor modally over parent. Returns the flags the caller acts on (masked with
// EditorFlags::kResultMask) after Done, and no flag after Cancel, a failed set-up or a Done that
// changed nothing.
EditorFlags runTaskEditor(QWidget* parent, TaskModel& model, const EditorContext& context);

}  // namespace bravik::console
