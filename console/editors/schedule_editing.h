// schedule_editing.h - what the task and alarm editors do with their schedules: the Occurs line,
// adding a schedule, and editing one of them through the schedule editor.
#pragma once

#include <QString>

#include "console/editors/editor_context.h"
#include "editing/schedule_list.h"
#include "editing/schedule_presets.h"

class QWidget;

namespace bravik::console {

// The rules of changing tasks, which the console shares with bravikctl.
using namespace editing;

// The Occurs line of the list. A schedule that cannot be described (a date that does not exist)
// shows why, as the task list does, so that the task can still be opened and mended.
QString occursLine(const ScheduleList& schedules, const EditorContext& context);

// Runs the schedule editor on a new schedule at time and appends its result; true when a
// schedule was added (false after Cancel or for a schedule the list already holds).
bool addScheduleAt(QWidget* parent, const EditorContext& context, ScheduleList& schedules,
                   TimeOfDay time);

// Edits the only schedule, or the one chosen in the schedule list when there are several; an
// empty list gets a new schedule at newTime. True when the list changed.
bool editScheduleList(QWidget* parent, const EditorContext& context, ScheduleList& schedules,
                      TimeOfDay newTime);

}  // namespace bravik::console
