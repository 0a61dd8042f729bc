// occurrence_text.h - occurrences as bravikctl prints them.
#pragma once

#include <ctime>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "taskdoc/time_value.h"

namespace bravik::ctl {

// The instant at which an occurrence (a local time) fires, as the notification service fires
// it when registered at notBefore: YYYY-MM-DDTHH:MM+HH:MM, the local time and its offset from
// UTC then. A time in the gap when the clocks go forward is the instant after the gap (02:30
// becomes 03:00+02:00); a time of the repeated hour when they go back is its first instance not
// before notBefore, which the offset tells apart.
std::string firingText(taskdoc::TimeValue occurrence, std::time_t notBefore);

// The instant a local time stands for, as the start of a search (notBefore of firingText).
std::time_t instantOfLocal(taskdoc::TimeValue time);

// Up to count occurrences from from on, each found by search from a bound: each is passed
// to print with its firingText; then print gets "" once when search ran out before count.
void forEachOccurrence(taskdoc::TimeValue from, unsigned long count,
                       const std::function<taskdoc::TimeValue(taskdoc::TimeValue)>& search,
                       const std::function<void(const std::string&)>& print);

// Up to count occurrences from from on, one firingText per line after prefix; then prefix and
// "never" when search ran out before count.
void printOccurrences(std::ostream& out, taskdoc::TimeValue from, unsigned long count,
                      const std::function<taskdoc::TimeValue(taskdoc::TimeValue)>& search,
                      std::string_view prefix = {});

// text as a JSON string, in quotes, with the escapes JSON needs.
std::string jsonString(std::string_view text);

}  // namespace bravik::ctl
