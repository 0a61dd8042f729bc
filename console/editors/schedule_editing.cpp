// schedule_editing.cpp - the schedule part that the task and alarm editors share.
#include "console/editors/schedule_editing.h"

#include "common/faults.h"
#include "console/editors/schedule_editor.h"
#include "console/editors/schedule_select_dialog.h"
#include "ui/text_conversion.h"

namespace bravik::console {

// Describes a task's schedules in one line and runs the dialogs that change them. The number of
// schedules decides the path: none opens the editor on a new one, one opens it directly, and more
// go through the selection dialog first. The callers' list is changed in place, and the returned
// bool tells whether it changed.
QString occursLine(const ScheduleList& schedules, const EditorContext& context) {
    try {
        return ui::toQString(occursText(schedules, context.strings, context.locales));
    } catch (const faults::IFaultBase& fault) {
        return ui::toQString(faults::faultText(fault));
    }
}

bool addScheduleAt(QWidget* parent, const EditorContext& context, ScheduleList& schedules,
                   TimeOfDay time) {
    taskdoc::Schedule schedule;
    setTime(schedule, time);
    ScheduleEditor editor(parent, context, schedule);
    // False covers both a cancelled editor and a schedule that the list did not take.
    return editor.exec() == QDialog::Accepted && schedules.append(editor.result());
}

bool editScheduleList(QWidget* parent, const EditorContext& context, ScheduleList& schedules,
                      TimeOfDay newTime) {
    if (schedules.empty()) {
        return addScheduleAt(parent, context, schedules, newTime);
    }
    if (schedules.size() == 1) {
        ScheduleEditor editor(parent, context, schedules.at(0));
        // Accepting the editor without a real change counts as unchanged.
        return editor.exec() == QDialog::Accepted &&
               schedules.applyEdit(0, editor.result()) != ScheduleList::EditOutcome::Unchanged;
    }
    ScheduleSelectDialog select(parent, context, schedules);
    bool changed = false;
    if (select.exec() == QDialog::Accepted && select.chosen()) {
        const std::size_t index = *select.chosen();
        ScheduleEditor editor(parent, context, schedules.at(index));
        if (editor.exec() == QDialog::Accepted) {
            changed =
                schedules.applyEdit(index, editor.result()) != ScheduleList::EditOutcome::Unchanged;
        }
    }
    // The selection dialog can report changes of its own, which count even when it is cancelled or
    // the editor after it is.
    return changed || select.changed();
}

}  // namespace bravik::console
