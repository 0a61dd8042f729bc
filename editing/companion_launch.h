// companion_launch.h - where the console finds the scheduler and the reminder, and how it starts
// them.
#pragma once

#include <string>

#include "common/settings.h"
#include "taskdoc/task_document.h"

namespace bravik::editing {

// The scheduler program: the string value "bravikm" under HKEY_LOCAL_MACHINE kBravikKey when it
// is set (a string of up to 271 UTF-16 code units, not empty), else "bravikm" in the folder of
// the running console. Looked up again on every call. Throws faults::W32Fault when the
// console's own path cannot be read.
std::string schedulerProgramPath(const settings::Reader& settings);
// The same for the reminder: the value "reminder" (up to 272 code units), else "reminder" next
// to the console.
std::string reminderProgramPath(const settings::Reader& settings);

// Starts the scheduler with no arguments and does not wait for it: it reads the tasks folder
// again and registers the next wake-up on its own. Throws faults::W32Fault when it cannot be
// started (ENOENT when the program is missing); the caller reports that, and the change that
// came before stays done.
void startScheduler(const settings::Reader& settings);

// Shows the alarm of document as it will ring, without Snooze: writes it as "test.task" into a
// private folder of its own in the temporary-files folder, runs the reminder with "-ns" and that
// path, and waits until the reminder has ended; the console does nothing in the meantime. The
// file and its folder are removed afterwards, also when the reminder could not be started.
// Throws faults when the file cannot be written or the reminder cannot be started.
void runTestAlarm(const taskdoc::TaskDocument& document, const settings::Reader& settings);

}  // namespace bravik::editing
