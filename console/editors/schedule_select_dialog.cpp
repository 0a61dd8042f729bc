// schedule_select_dialog.cpp - the list of a task's schedules.
#include "console/editors/schedule_select_dialog.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "common/faults.h"
#include "console/editors/schedule_editor.h"
#include "resources/bravikmc_ids.h"
#include "ui/guarded.h"
#include "ui/text_conversion.h"

namespace bravik::console {

using namespace resources::ids::bravikmc;

// Row n of the view stands for entry n of the list, and the commands rely on this when they pick
// or delete by row. The first row is selected at once, so Done works without a click.
ScheduleSelectDialog::ScheduleSelectDialog(QWidget* parent, const EditorContext& context,
                                           ScheduleList& list)
    : EditorDialog(parent, context.strings, kScheduleSelectDialog, kScheduleSelectMenu),
      m_context(context),
      m_list(list),
      m_view(new QListWidget(content())) {
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const auto& schedule : list.entries()) {
        m_view->addItem(description(*schedule));
    }
    if (m_view->count() > 0) {
        m_view->setCurrentRow(0);
    }
    m_view->setFocus();
    // Activating a row takes the same path as Done, so both obey the same selection check.
    connect(m_view, &QListWidget::itemActivated, this,
            [this](QListWidgetItem*) { runCommand(kDoneCommand); });
}

QString ScheduleSelectDialog::description(const taskdoc::Schedule& schedule) const {
    // A schedule that cannot be described is listed with the reason, so it can still be picked.
    try {
        // Only faults become text. Other exceptions leave the constructor, or reach the handler of
        // the add command.
        return ui::toQString(describeSchedule(schedule, m_context.strings, m_context.locales));
    } catch (const faults::IFaultBase& fault) {
        return ui::toQString(faults::faultText(fault));
    }
}

void ScheduleSelectDialog::command(unsigned id) {
    switch (id) {
        case kDoneCommand:
            // A row can be current without being selected, so both are checked; the row comes
            // first because there is no current item without one. Done with nothing selected ends
            // like Cancel.
            if (m_view->currentRow() >= 0 && m_view->currentItem()->isSelected()) {
                m_chosen = static_cast<std::size_t>(m_view->currentRow());
                accept();
            } else {
                reject();
            }
            break;
        case kAddSchedule:
            try {
                addSchedule();
            } catch (...) {
                showFailure(this, kCantAddSchedule);
                reject();
            }
            break;
        case kDelete:
            try {
                deleteSchedule();
            } catch (...) {
                showFailure(this, kCantDeleteSchedule);
                reject();
            }
            break;
        default:
            EditorDialog::command(id);
    }
}

// Starts the editor on a schedule for every day at 08:00. The list is touched only after Done, and
// a schedule it refuses to append leaves the view and m_changed as they were.
void ScheduleSelectDialog::addSchedule() {
    taskdoc::Schedule schedule;
    setTime(schedule, {8, 0});
    ScheduleEditor editor(this, m_context, schedule);
    if (editor.exec() != QDialog::Accepted || !m_list.append(editor.result())) {
        return;
    }
    // Added as the last row to match the place of the new entry at the end of the list.
    m_view->addItem(description(editor.result()));
    m_view->setCurrentRow(m_view->count() - 1);
    m_view->scrollToItem(m_view->currentItem());
    m_changed = true;
}

void ScheduleSelectDialog::deleteSchedule() {
    const int row = m_view->currentRow();
    if (row < 0 || !m_view->currentItem()->isSelected()) {
        ui::beep();
        return;
    }
    // Both removals use the same row, which keeps view and list in step. takeItem hands the item
    // over to the caller, hence the delete.
    m_list.remove(static_cast<std::size_t>(row));
    delete m_view->takeItem(row);
    if (m_view->count() > 0) {
        // Selects the entry that moved up, or the new last one: deleting row 2 of three leaves two
        // rows, and min(2, 1) selects row 1. An emptied list has no row to select.
        m_view->setCurrentRow(std::min(row, m_view->count() - 1));
    }
    m_changed = true;
}

}  // namespace bravik::console
