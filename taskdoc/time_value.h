// time_value.h - local wall-clock times as 100-ns counts since 1601, and their calendar fields.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/local_date_time.h"
#include "platform/wall_clock.h"

namespace bravik::taskdoc {

// 100-ns intervals since 1601-01-01 00:00 of local wall-clock time: the fields of the local clock
// counted as they read, with no time-zone conversion. Compared as plain unsigned numbers.
using TimeValue = std::uint64_t;

// No occurrence; later than every time.
inline constexpr TimeValue kNever = ~TimeValue{0};

inline constexpr TimeValue kTicksPerMillisecond = 10'000;
inline constexpr TimeValue kTicksPerSecond = 1000 * kTicksPerMillisecond;
inline constexpr TimeValue kTicksPerMinute = 60 * kTicksPerSecond;
inline constexpr TimeValue kTicksPerDay = 1440 * kTicksPerMinute;

// The calendar fields of a time value. Month 1-12, day 1-31. Times from 1601-01-01 up to
// 30828-09-14 02:48:05.477 convert: time values use only the lower half of the 64-bit range.
struct CalendarTime {
    int year = 1601;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    friend bool operator==(const CalendarTime&, const CalendarTime&) = default;
};

// The local fields of a time value to the second, as the notification service takes them.
// Throws like toCalendarTime.
platform::LocalDateTime toLocalDateTime(TimeValue value);

// Fields out of range (a 30 February, hour 24, year 1600, a time after the last convertible one)
// throw W32Fault for EINVAL.
TimeValue toTimeValue(const CalendarTime& time);
// Values from 2^63 on, kNever among them, throw W32Fault for EOVERFLOW.
CalendarTime toCalendarTime(TimeValue value);

// The local wall-clock reading at the instant when, in the process's time zone (TZ), by
// platform::localDateTimeOf. Throws W32Fault when the instant cannot be read as local fields.
TimeValue localTimeValue(platform::WallInstant when);
inline TimeValue localTimeNow() {
    return localTimeValue(platform::wallClockNow());
}

}  // namespace bravik::taskdoc
