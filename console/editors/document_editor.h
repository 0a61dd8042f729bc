// document_editor.h - what the task and the alarm editor share: the Name and Occurs fields, the
// schedules, the flags of what changed, Add Schedule, and the focus after a failed Done.
#pragma once

#include "console/editors/editor_context.h"
#include "console/editors/editor_dialog.h"
#include "editing/editor_flags.h"
#include "editing/schedule_list.h"
#include "editing/task_commit.h"
#include "editing/task_model.h"

class QLineEdit;
class QVBoxLayout;

namespace bravik::console {

// The rules of changing tasks, which the console shares with bravikctl.
using namespace editing;

class SelectorLabel;

// Works on the caller's model and writes into it only when Done succeeds (commitEdits through
// the kind's commit); then Done runs the model's write step, if it has one and anything changed,
// and closes only when that did not fail.
class DocumentEditor : public EditorDialog {
    Q_OBJECT

public:
    ~DocumentEditor() override;

    EditorFlags flags() const { return m_flags; }
    const ScheduleList& schedules() const { return m_schedules; }
    QLineEdit& nameField() const { return *m_name; }
    SelectorLabel& occursField() const { return *m_occurs; }

protected:
    // failures: the messages of a failed Done and of a failed schedule edit.
    DocumentEditor(QWidget* parent, TaskModel& model, const EditorContext& context,
                   unsigned dialogId, unsigned menuId, unsigned doneFailure);

    // The form's layout with the Name and Occurs fields and their labels, filled from the model;
    // the kind adds its own fields below. An empty schedule list counts as changed, so that Done
    // asks for a schedule.
    QVBoxLayout& startForm();
    // After the kind's fields: the label font and the layout.
    void finishForm();

    // Done and Add Schedule; other commands go to the dialog.
    void command(unsigned id) override;
    // The kind's Done: its commit over the fields as they stand; false when a check failed.
    virtual CommitOutcome commit() = 0;
    // The time a new schedule starts at.
    virtual TimeOfDay newScheduleTime() const = 0;
    // The kind's field for a failed check; Name and Occurs are the base's.
    virtual QWidget* kindField(EditorField field) const;
    // Runs commit() and puts the focus where a failed check points; true when it passed.
    bool runCommit();

    void markFieldsChanged() { m_flags.add(EditorFlags::FieldsChanged); }

    TaskModel& m_model;
    const EditorContext& m_context;
    ScheduleList m_schedules;
    EditorFlags m_flags;
    QLineEdit* m_name;
    SelectorLabel* m_occurs;

private:
    void refreshOccurs();
    void addSchedule();
    void editSchedules();

    unsigned m_doneFailure;
};

}  // namespace bravik::console
