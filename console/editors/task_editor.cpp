// task_editor.cpp - the editor of a task.
#include "console/editors/task_editor.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "console/editors/dialog_prompts.h"
#include "console/editors/file_chooser.h"
#include "console/editors/picker_edit.h"
#include "resources/bravikmc_ids.h"
#include "ui/text_conversion.h"
#include "ui/wait_cursor.h"

namespace bravik::console {

using namespace resources::ids::bravikmc;

// Builds the form of a task in the constructor, runs it modally and passes Done on to commitTask.
// The program is typed or picked in the file chooser, and both ways mark the fields as changed,
// which is what makes commitTask check and write them. commit() gathers the trimmed texts and adds
// the inherited schedules and flags; runTaskEditor returns the flags that result. A form that
// throws while it is being filled is reported and closed with Cancel.
TaskEditor::TaskEditor(QWidget* parent, TaskModel& model, const EditorContext& context)
    : DocumentEditor(parent, model, context, kTaskEditorDialog, kTaskEditorMenu, kCantUpdateTask),
      m_application(new PickerEdit(form())),
      m_commandLine(new QLineEdit(form())) {
    const ui::WaitCursor wait;
    try {
        QVBoxLayout& layout = startForm();
        layout.addWidget(makeLabel(controlText(kApplicationLabel), form()));
        layout.addWidget(m_application);
        layout.addWidget(makeLabel(controlText(kCommandLineLabel), form()));
        layout.addWidget(m_commandLine);
        const std::string application = model.document.appName();
        m_application->setText(ui::toQString(application));
        m_commandLine->setText(ui::toQString(model.document.commandLine()));
        // A new task cannot be closed with Done before it has a program.
        if (application.empty()) {
            markFieldsChanged();
        }
        // textEdited comes from typing and not from setText, so filling the fields above marks
        // nothing, and chooseApplication has to mark its change itself.
        connect(m_application, &QLineEdit::textEdited, this, [this] { markFieldsChanged(); });
        connect(m_commandLine, &QLineEdit::textEdited, this, [this] { markFieldsChanged(); });
        connect(m_application, &PickerEdit::picked, this, [this] {
            // Qt does not support exceptions that leave a slot, so a failing chooser is reported
            // here.
            try {
                chooseApplication();
            } catch (...) {
                showFailure(this, kCantSelectExecutable);
            }
        });
        finishForm();
        m_name->setFocus();
    } catch (...) {
        // Shown over parent, as this dialog is not on screen yet.
        showFailure(parent, kCantDisplayTask);
        closeWithCancel();
    }
}

TaskEditor::~TaskEditor() = default;

TimeOfDay TaskEditor::newScheduleTime() const {
    const taskdoc::CalendarTime now = taskdoc::toCalendarTime(currentTime(m_context));
    return {now.hour, now.minute};
}

QWidget* TaskEditor::kindField(EditorField field) const {
    switch (field) {
        case EditorField::Application:
            return m_application;
        case EditorField::CommandLine:
            return m_commandLine;
        default:
            // The name and the schedules are not this class's own fields, so they get no widget
            // here.
            return nullptr;
    }
}

void TaskEditor::chooseApplication() {
    FileChooser chooser(this, m_context, FileChooser::Variant::Applications);
    if (chooser.exec() == QDialog::Accepted) {
        m_application->setText(ui::toQString(chooser.resultPath()));
        markFieldsChanged();
    }
}

CommitOutcome TaskEditor::commit() {
    // The order must follow TaskFields: all three are strings, so a swap would still compile.
    const TaskFields fields{readTrimmedText(*m_name), readTrimmedText(*m_application),
                            readTrimmedText(*m_commandLine)};
    DialogPrompts prompts(this, m_context.strings);
    return commitTask(m_model, fields, m_schedules, m_flags, m_context.store, prompts,
                      m_context.strings);
}

EditorFlags runTaskEditor(QWidget* parent, TaskModel& model, const EditorContext& context) {
    TaskEditor editor(parent, model, context);
    if (editor.exec() != QDialog::Accepted) {
        return EditorFlags();
    }
    return editor.flags().result();
}

}  // namespace bravik::console
