// task_editor.cpp - the editor of a task.
#include "console/editors/task_editor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTime>
#include <QVBoxLayout>

#include "common/faults.h"
#include "console/editors/dialog_prompts.h"
#include "console/editors/file_chooser.h"
#include "console/editors/picker_edit.h"
#include "console/editors/schedule_editing.h"
#include "console/editors/selector_label.h"
#include "console/editors/task_commit.h"
#include "resources/bravikmc_ids.h"
#include "ui/message_boxes.h"
#include "ui/text_conversion.h"
#include "ui/wait_cursor.h"

namespace bravik::console {

using namespace resources::ids::bravikmc;

namespace {

constexpr unsigned kNameLabel = 1503;
constexpr unsigned kOccursLabel = 1504;
constexpr unsigned kApplicationLabel = 1517;
constexpr unsigned kCommandLineLabel = 1518;

}  // namespace

TaskEditor::TaskEditor(QWidget* parent, TaskModel& model, const EditorContext& context)
    : EditorDialog(parent, context.strings, kTaskEditorDialog, kTaskEditorMenu),
      m_model(model),
      m_context(context),
      m_name(new QLineEdit(form())),
      m_occurs(new SelectorLabel(QString(), form())),
      m_application(new PickerEdit(form())),
      m_commandLine(new QLineEdit(form())) {
    const ui::WaitCursor wait;
    auto* layout = new QVBoxLayout(form());
    layout->addWidget(makeLabel(controlText(kNameLabel), form()));
    layout->addWidget(m_name);
    layout->addWidget(makeLabel(controlText(kOccursLabel), form()));
    layout->addWidget(m_occurs);
    layout->addWidget(makeLabel(controlText(kApplicationLabel), form()));
    layout->addWidget(m_application);
    layout->addWidget(makeLabel(controlText(kCommandLineLabel), form()));
    layout->addWidget(m_commandLine);
    layout->addStretch(1);
    try {
        m_name->setText(ui::toQString(model.name));
        const std::string application = model.document.appName();
        m_application->setText(ui::toQString(application));
        m_commandLine->setText(ui::toQString(model.document.commandLine()));
        m_schedules = ScheduleList::fromDocument(model.document);
        refreshOccurs();
        // A new task cannot be closed with Done before it has a program and a schedule.
        if (application.empty()) {
            m_flags.add(EditorFlags::FieldsChanged);
        }
        if (m_schedules.empty()) {
            m_flags.add(EditorFlags::SchedulesChanged);
        }
        connect(m_application, &QLineEdit::textEdited, this,
                [this] { m_flags.add(EditorFlags::FieldsChanged); });
        connect(m_commandLine, &QLineEdit::textEdited, this,
                [this] { m_flags.add(EditorFlags::FieldsChanged); });
        connect(m_occurs, &SelectorLabel::picked, this, [this] {
            try {
                editSchedules();
            } catch (...) {
                showFailure(this, kCantUpdateSchedule);
            }
        });
        connect(m_application, &PickerEdit::picked, this, [this] {
            try {
                chooseApplication();
            } catch (...) {
                showFailure(this, kCantSelectExecutable);
            }
        });
        setLabelFont(this);
        fitDialogLayout(form());
        m_name->setFocus();
    } catch (...) {
        showFailure(parent, kCantDisplayTask);
        closeWithCancel();
    }
}

TaskEditor::~TaskEditor() = default;

TimeOfDay TaskEditor::now() const {
    if (m_context.now) {
        return m_context.now();
    }
    const QTime time = QTime::currentTime();
    return {time.hour(), time.minute()};
}

void TaskEditor::refreshOccurs() {
    m_occurs->setText(occursLine(m_schedules, m_context));
}

void TaskEditor::command(unsigned id) {
    switch (id) {
        case kDoneCommand:
            try {
                done();
            } catch (...) {
                showFailure(this, kCantUpdateTask);
            }
            break;
        case kAddSchedule:
            try {
                addSchedule(now());
            } catch (...) {
                showFailure(this, kCantAddSchedule);
                closeWithCancel();
            }
            break;
        default:
            EditorDialog::command(id);
    }
}

bool TaskEditor::addSchedule(TimeOfDay time) {
    if (!addScheduleAt(this, m_context, m_schedules, time)) {
        return false;
    }
    refreshOccurs();
    m_flags.add(EditorFlags::SchedulesChanged);
    return true;
}

void TaskEditor::editSchedules() {
    if (editScheduleList(this, m_context, m_schedules, now())) {
        refreshOccurs();
        m_flags.add(EditorFlags::SchedulesChanged);
    }
}

void TaskEditor::chooseApplication() {
    FileChooser chooser(this, m_context, FileChooser::Variant::Applications);
    if (chooser.exec() == QDialog::Accepted) {
        m_application->setText(ui::toQString(chooser.resultPath()));
        m_flags.add(EditorFlags::FieldsChanged);
    }
}

void TaskEditor::done() {
    const TaskFields fields{readTrimmedText(*m_name), readTrimmedText(*m_application),
                            readTrimmedText(*m_commandLine)};
    DialogPrompts prompts(this, m_context.strings);
    const CommitOutcome outcome = commitTask(m_model, fields, m_schedules, m_flags, m_context.store,
                                             prompts, m_context.strings);
    switch (outcome.focus) {
        case TaskField::Name:
            m_name->setFocus();
            break;
        case TaskField::Occurs:
            m_occurs->setFocus();
            break;
        case TaskField::Application:
            m_application->setFocus();
            break;
        case TaskField::CommandLine:
            m_commandLine->setFocus();
            break;
        case TaskField::None:
            break;
    }
    if (outcome.committed) {
        accept();
    }
}

EditorFlags runTaskEditor(QWidget* parent, TaskModel& model, const EditorContext& context) {
    TaskEditor editor(parent, model, context);
    if (editor.exec() != QDialog::Accepted) {
        return EditorFlags();
    }
    return editor.flags().result();
}

}  // namespace bravik::console
