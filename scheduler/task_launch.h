// task_launch.h - starting a due task: its command line with the scheduled date, time and task
// path put in, and its program started without waiting.
#pragma once

#include <string>
#include <string_view>

#include "taskdoc/task.h"
#include "taskdoc/time_value.h"

namespace bravik::scheduler {

// The command-line template with its macros replaced, each by one double-quoted word (quotes and
// backslashes inside escaped as splitCommandLine() reads them back):
//   "$(Date)"      the scheduled date in the locale's short format ("3/2/2009")
//   "$(Time)"      the scheduled time without seconds ("7:30 AM")
//   "$(Taskpath)"  the task document's path
// Macro names are matched without regard to case; other "$" text stays as it is, and inserted
// text is never scanned again. Throws faults::W32Fault (EINVAL) when the locale cannot format
// the date or the time.
std::string expandCommandLine(std::string_view commandTemplate, std::string_view taskPath,
                              taskdoc::TimeValue scheduled, const std::string& localeId);

// Starts the task's program with its expanded command line (in the user's default locale) and
// returns at once. Throws faults::W32Fault with the system error when it cannot be started.
void runTask(const std::string& taskPath, taskdoc::TimeValue scheduled, const taskdoc::Task& task);

}  // namespace bravik::scheduler
