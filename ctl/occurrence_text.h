// occurrence_text.h - occurrences as bravikctl prints them.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "scheduler/time_value.h"

namespace bravik::ctl {

// YYYY-MM-DDTHH:MM.
std::string minuteText(scheduler::TimeValue time);

// Up to count occurrences from from on, each found by search from a bound, one per line after
// prefix; then prefix and "never" when search ran out before count.
void printOccurrences(std::ostream& out, scheduler::TimeValue from, unsigned long count,
                      const std::function<scheduler::TimeValue(scheduler::TimeValue)>& search,
                      std::string_view prefix = {});

}  // namespace bravik::ctl
