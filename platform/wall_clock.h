// wall_clock.h - where the local wall clock and instants meet: what the clock reads at an
// instant, and which instant a local time means. Every conversion between the two goes through
// here, so that the scheduler, the notification service and their clients agree on it.
#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <string>

#include "platform/local_date_time.h"

namespace bravik::platform {

// No zone's clock is further than this from UTC, so every instant a local time can mean lies
// within this of the local fields read as UTC (fieldsAsUtc).
inline constexpr std::time_t kLargestUtcOffset = 27 * 3600;

// The local fields counted as if they were UTC: seconds since 1970-01-01T00:00:00 of the
// fields, for comparing and bounding local times without a zone.
std::time_t fieldsAsUtc(const LocalDateTime& time);

// What the local clock of the current time zone reads at the instant (localtime_r). Throws
// W32Fault (EOVERFLOW) for an instant the C library cannot read as fields.
LocalDateTime localDateTimeOf(std::time_t instant);

// The offset of the local clock from UTC at the instant, in seconds east.
long utcOffsetAt(std::time_t instant);

// The instant a local time means in the current time zone:
// - a time the clock reads once means that instant;
// - a time it reads twice (the hour repeated when the clocks go back) means its first instance
//   that is not earlier than notBefore (the moment the time was registered): a time registered
//   during the second instance of the hour means the second one. When both instances are
//   earlier, the later one; without notBefore, the first one;
// - a time the clock skips (the gap when the clocks go forward) means the first instant after
//   the gap (02:30 on a night whose clocks go from 02:00 to 03:00 means 03:00).
// The fields must be valid. Call reloadTimeZone() after the zone changed.
std::time_t instantOf(const LocalDateTime& time,
                      std::optional<std::time_t> notBefore = std::nullopt);

// An instant of the wall clock to the millisecond. Counted in 64 bits of milliseconds, it holds
// every time up to the calendar's last year (std::chrono::system_clock counts nanoseconds and
// ends in 2262).
using WallInstant = std::chrono::sys_time<std::chrono::milliseconds>;

// The wall clock now (CLOCK_REALTIME).
WallInstant wallClockNow();

// The C library reads the time zone (TZ, or the zone file) once and keeps it: after the zone
// changed, this has it read again for the conversions above, also when TZ names the file
// (TZ=:/etc/localtime), which tzset alone would not read again.
void reloadTimeZone();

// The file the local time zone is read from: the one TZ names (":PATH", an absolute path, or a
// zone's name under TZDIR or /usr/share/zoneinfo), else /etc/localtime. Empty when TZ is a rule
// ("CET-1CEST") that no file holds.
std::string timeZoneFilePath();

}  // namespace bravik::platform
