// document_editor.cpp - what the task and the alarm editor share.
#include "console/editors/document_editor.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "console/editors/schedule_editing.h"
#include "console/editors/selector_label.h"
#include "resources/bravikmc_ids.h"
#include "ui/text_conversion.h"

namespace bravik::console {

using namespace resources::ids::bravikmc;

// Only creates the two fields. The derived constructor has to call startForm, which fills them,
// then add its own fields and call finishForm.
DocumentEditor::DocumentEditor(QWidget* parent, TaskModel& model, const EditorContext& context,
                               unsigned dialogId, unsigned menuId, unsigned doneFailure)
    : EditorDialog(parent, context.strings, dialogId, menuId),
      m_model(model),
      m_context(context),
      m_name(new QLineEdit(form())),
      m_occurs(new SelectorLabel(QString(), form())),
      m_doneFailure(doneFailure) {}

DocumentEditor::~DocumentEditor() = default;

QVBoxLayout& DocumentEditor::startForm() {
    auto* layout = new QVBoxLayout(form());
    layout->addWidget(makeLabel(controlText(kNameLabel), form()));
    layout->addWidget(m_name);
    layout->addWidget(makeLabel(controlText(kOccursLabel), form()));
    layout->addWidget(m_occurs);
    m_name->setText(ui::toQString(m_model.name));
    // Schedule edits work on this list and leave the model's document alone until a commit. It
    // must be loaded before refreshOccurs, which builds its text from it.
    m_schedules = ScheduleList::fromDocument(m_model.document);
    refreshOccurs();
    if (m_schedules.empty()) {
        m_flags.add(EditorFlags::SchedulesChanged);
    }
    connect(m_occurs, &SelectorLabel::picked, this, [this] {
        try {
            editSchedules();
        } catch (...) {
            showFailure(this, kCantUpdateSchedule);
        }
    });
    return *layout;
}

void DocumentEditor::finishForm() {
    // The stretch has to come after the last field, so that spare height collects below the form.
    // The cast relies on startForm having set the layout.
    qobject_cast<QVBoxLayout*>(form()->layout())->addStretch(1);
    setLabelFont(this);
    fitDialogLayout(form());
}

void DocumentEditor::command(unsigned id) {
    switch (id) {
        case kDoneCommand:
            try {
                if (runCommit()) {
                    // The order matters: the commit fills the model, the write step stores it, and
                    // only then does the dialog close. A throw from either one skips accept, so
                    // the user can try again. With no result flags the write is skipped, but the
                    // dialog still closes.
                    if (m_model.write && m_flags.result().bits() != 0) {
                        m_model.write(m_model, m_flags.result());
                    }
                    accept();
                }
            } catch (...) {
                showFailure(this, m_doneFailure);
            }
            break;
        case kAddSchedule:
            try {
                addSchedule();
            } catch (...) {
                showFailure(this, kCantAddSchedule);
                // Unlike a failed Done, a failed Add Schedule gives up the whole editor.
                closeWithCancel();
            }
            break;
        default:
            EditorDialog::command(id);
    }
}

QWidget* DocumentEditor::kindField(EditorField) const {
    return nullptr;
}

bool DocumentEditor::runCommit() {
    const CommitOutcome outcome = commit();
    // Name and Occurs are resolved here, so kindField is asked only about the rest. It may return
    // null, and then the focus stays put.
    QWidget* field = outcome.focus == EditorField::Name     ? m_name
                     : outcome.focus == EditorField::Occurs ? m_occurs
                                                            : kindField(outcome.focus);
    if (field) {
        field->setFocus();
    }
    return outcome.committed;
}

void DocumentEditor::refreshOccurs() {
    m_occurs->setText(occursLine(m_schedules, m_context));
}

void DocumentEditor::addSchedule() {
    // False means the list is unchanged, so neither the Occurs text nor the flag is touched.
    if (addScheduleAt(this, m_context, m_schedules, newScheduleTime())) {
        refreshOccurs();
        m_flags.add(EditorFlags::SchedulesChanged);
    }
}

void DocumentEditor::editSchedules() {
    if (editScheduleList(this, m_context, m_schedules, newScheduleTime())) {
        refreshOccurs();
        m_flags.add(EditorFlags::SchedulesChanged);
    }
}

}  // namespace bravik::console
