// occurrence.h - the next minute at which a schedule, a task or any of the tasks fires.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "scheduler/time_value.h"
#include "taskdoc/schedule.h"
#include "taskdoc/task.h"

namespace bravik::scheduler {

// The last year the search looks at; an occurrence after it is reported as kNever.
inline constexpr int kLastSearchYear = 10000;

// The earliest whole minute at or after bound that every field of the schedule allows: its year
// listed (or years unrestricted), its month, its day of the month and its day of the week (both
// must allow the day), its hour and its minute. A bound with seconds or milliseconds moves to the
// next minute. kNever when no minute up to the end of kLastSearchYear matches. Throws W32Fault
// (EOVERFLOW) when bound is not a convertible time value, kNever among them.
TimeValue nextOccurrence(const taskdoc::Schedule& schedule, TimeValue bound);

// The latest whole minute at or before bound that the schedule allows, as nextOccurrence finds
// minutes; kNever when none from 1601 up to bound does. A bound with seconds or milliseconds
// counts its own minute, which has begun. Minutes after the end of kLastSearchYear are not
// found. Throws like nextOccurrence.
TimeValue previousOccurrence(const taskdoc::Schedule& schedule, TimeValue bound);

// The earliest result over the task's schedules; kNever without schedules.
TimeValue nextOccurrence(const taskdoc::Task& task, TimeValue bound);

// Orders UTF-8 names as their UTF-16 forms compare code unit by code unit. The two orders differ
// only where a character above U+FFFF (a surrogate pair in UTF-16) meets one of U+E000..U+FFFF:
// in UTF-16 the pair sorts first. Their lead bytes (F0-F4 against EE-EF) are the only bytes that
// compare the other way round, so swapping those byte ranges and comparing bytes gives the order;
// text that is not UTF-8 still gets a strict total order.
struct CodeUnitLess {
    using is_transparent = void;

    static constexpr unsigned key(char c) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0xF0 && byte <= 0xF7) {
            return byte - 2;  // F0-F7 to EE-F5
        }
        if (byte == 0xEE || byte == 0xEF) {
            return byte + 8;  // EE-EF to F6-F7
        }
        return byte;
    }

    constexpr bool operator()(std::string_view a, std::string_view b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return key(x) < key(y); });
    }
};

// The loaded tasks by name (the file name without ".task"), in the order due tasks start.
using TaskMap = std::map<std::string, std::shared_ptr<const taskdoc::Task>, CodeUnitLess>;

// The earliest result over the tasks; kNever for an empty map.
TimeValue earliestOccurrence(const TaskMap& tasks, TimeValue bound);

}  // namespace bravik::scheduler
