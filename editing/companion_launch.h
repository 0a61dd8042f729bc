// companion_launch.h - where the console finds the scheduler and the reminder, and how it starts
// them.
#pragma once

#include <string>

#include "common/settings.h"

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

}  // namespace bravik::editing
