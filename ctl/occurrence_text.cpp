// occurrence_text.cpp - occurrences as bravikctl prints them.
#include "ctl/occurrence_text.h"

#include <cstdio>
#include <ostream>

#include "scheduler/occurrence.h"

namespace bravik::ctl {

using scheduler::TimeValue;

std::string minuteText(TimeValue time) {
    const scheduler::CalendarTime t = scheduler::toCalendarTime(time);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute);
    return text;
}

void printOccurrences(std::ostream& out, TimeValue from, unsigned long count,
                      const std::function<TimeValue(TimeValue)>& search, std::string_view prefix) {
    constexpr TimeValue kOneMinute = 60ull * 10'000'000;
    for (unsigned long i = 0; i < count; ++i) {
        const TimeValue next = search(from);
        if (next == scheduler::kNever) {
            out << prefix << "never\n";
            return;
        }
        out << prefix << minuteText(next) << '\n';
        from = next + kOneMinute;
    }
}

}  // namespace bravik::ctl
