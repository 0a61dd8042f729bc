// occurrence.h - the minutes at which a schedule or a task fires: the next one, and the last
// one that has come.
#pragma once

#include "taskdoc/schedule.h"
#include "taskdoc/task.h"
#include "taskdoc/time_value.h"

namespace bravik::taskdoc {

// The last year the search looks at; an occurrence after it is reported as kNever.
inline constexpr int kLastSearchYear = 10000;

// The earliest whole minute at or after bound that every field of the schedule allows: its year
// listed (or years unrestricted), its month, its day of the month and its day of the week (both
// must allow the day), its hour and its minute. A bound with seconds or milliseconds moves to the
// next minute. kNever when no minute up to the end of kLastSearchYear matches. Throws W32Fault
// (EOVERFLOW) when bound is not a convertible time value, kNever among them.
TimeValue nextOccurrence(const Schedule& schedule, TimeValue bound);

// The latest whole minute at or before bound that the schedule allows, as nextOccurrence finds
// minutes; kNever when none from 1601 up to bound does. A bound with seconds or milliseconds
// counts its own minute, which has begun. Minutes after the end of kLastSearchYear are not
// found. Throws like nextOccurrence.
TimeValue previousOccurrence(const Schedule& schedule, TimeValue bound);

// The earliest result over the task's schedules; kNever without schedules.
TimeValue nextOccurrence(const Task& task, TimeValue bound);

}  // namespace bravik::taskdoc
