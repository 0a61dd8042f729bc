// task_editor.h - the editor of a task: its name, schedules, program and command line.
#pragma once

#include "console/editors/editor_context.h"
#include "console/editors/editor_dialog.h"
#include "console/editors/editor_flags.h"
#include "console/editors/schedule_list.h"
#include "console/editors/task_model.h"

class QLineEdit;

namespace bravik::console {

class PickerEdit;
class SelectorLabel;

// Works on the caller's model and writes into it only when Done succeeds (commitTask). The tasks
// folder is only asked whether a name is taken.
class TaskEditor : public EditorDialog {
    Q_OBJECT

public:
    TaskEditor(QWidget* parent, TaskModel& model, const EditorContext& context);
    ~TaskEditor() override;

    EditorFlags flags() const { return m_flags; }
    const ScheduleList& schedules() const { return m_schedules; }

    QLineEdit& nameField() const { return *m_name; }
    SelectorLabel& occursField() const { return *m_occurs; }
    PickerEdit& applicationField() const { return *m_application; }
    QLineEdit& commandLineField() const { return *m_commandLine; }

protected:
    void command(unsigned id) override;

private:
    void refreshOccurs();
    // Opens the schedule editor on a new schedule; true when one was added.
    bool addSchedule(TimeOfDay time);
    void editSchedules();
    void chooseApplication();
    void done();
    TimeOfDay now() const;

    TaskModel& m_model;
    const EditorContext& m_context;
    ScheduleList m_schedules;
    EditorFlags m_flags;
    QLineEdit* m_name;
    SelectorLabel* m_occurs;
    PickerEdit* m_application;
    QLineEdit* m_commandLine;
};

// Runs the task editor modally over parent. Returns the flags the caller acts on (masked with
// EditorFlags::kResultMask) after Done, and no flag after Cancel, a failed set-up or a Done that
// changed nothing.
EditorFlags runTaskEditor(QWidget* parent, TaskModel& model, const EditorContext& context);

}  // namespace bravik::console
