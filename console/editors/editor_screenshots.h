// editor_screenshots.h - pictures of the editors with sample data, for the screenshots program.
#pragma once

#include <QString>
#include <QStringList>

#include "console/editors/editor_context.h"

class QWidget;

namespace bravik::console {

// Renders the task editor, the alarm editor with each ring type (alarm-editor-ring.png, ...,
// alarm-editor-silent.png), the schedule editor on each of its seven pages, the value list, the
// schedule list and the application chooser, each with sample data, into folder as PNG files
// (task-editor.png, schedule-once.png, ..., file-chooser.png) at the size of window (the phone
// size when it is null). Returns the files written; throws faults::Fault naming a file that
// could not be written.
QStringList writeEditorScreenshots(QWidget* window, const EditorContext& context,
                                   const QString& folder);
// Renders the alarm editor alone, ringing and vibrating, into folder as name.png, in the
// language of context's strings (a language's own picture). Returns the file written.
QString writeAlarmEditorScreenshot(QWidget* window, const EditorContext& context,
                                   const QString& folder, const QString& name);

}  // namespace bravik::console
