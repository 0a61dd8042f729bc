// time_value.cpp - conversions between time values, calendar fields and the local clock.
#include "taskdoc/time_value.h"

#include <cerrno>

#include "common/faults.h"

namespace bravik::taskdoc {

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// Days from 1601-01-01 to 1970-01-01, the epoch of std::chrono's calendar.
constexpr std::int64_t kDaysTo1970 = 134'774;

// Time values use only the lower half of the 64-bit range, as system file times do; the last one
// falls in 30828.
constexpr TimeValue kFirstUnconvertible = TimeValue{1} << 63;
constexpr int kFirstYear = 1601;
// The year bound alone admits dates past the last convertible one; toTimeValue's comparison with
// kFirstUnconvertible cuts off the rest of 30828.
constexpr int kLastYear = 30828;

bool inRange(int value, int low, int high) {
    return value >= low && value <= high;
}

}  // namespace

TimeValue toTimeValue(const CalendarTime& time) {
    // std::chrono::month and day guarantee to hold only values up to 255, so a negative or huge
    // int could turn into a plausible one. The ranges below are therefore checked on the original
    // ints, not on this date.
    const year_month_day date{std::chrono::year{time.year},
                              std::chrono::month{static_cast<unsigned>(time.month)},
                              std::chrono::day{static_cast<unsigned>(time.day)}};
    // date.ok() rejects what the separate ranges cannot: 2009-02-29 has a valid year, month and
    // day number, yet no such day exists.
    if (!inRange(time.year, kFirstYear, kLastYear) || !inRange(time.month, 1, 12) ||
        !inRange(time.day, 1, 31) || !date.ok() || !inRange(time.hour, 0, 23) ||
        !inRange(time.minute, 0, 59) || !inRange(time.second, 0, 59) ||
        !inRange(time.millisecond, 0, 999)) {
        throw faults::W32Fault::fromSystemError(EINVAL);
    }
    // Years from 1601 on keep the sum at 0 or above, so the cast loses no sign: 1601-01-01 is day
    // -134774 of std::chrono, which gives 0.
    const auto dayNumber =
        static_cast<TimeValue>(sys_days{date}.time_since_epoch().count() + kDaysTo1970);
    const auto milliseconds =
        ((static_cast<TimeValue>(time.hour) * 60 + static_cast<TimeValue>(time.minute)) * 60 +
         static_cast<TimeValue>(time.second)) *
            1000 +
        static_cast<TimeValue>(time.millisecond);
    // 1601-01-02 00:00:00.001 gives 1 * 864'000'000'000 + 1 * 10'000. Even the end of 30828 stays
    // far below 2^64, so the sum cannot wrap before the comparison.
    const TimeValue value = dayNumber * kTicksPerDay + milliseconds * kTicksPerMillisecond;
    if (value >= kFirstUnconvertible) {
        throw faults::W32Fault::fromSystemError(EINVAL);
    }
    return value;
}

CalendarTime toCalendarTime(TimeValue value) {
    // Checked before any calendar arithmetic: the largest 64-bit values would lie beyond year
    // 32767, the last that std::chrono::year can hold.
    if (value >= kFirstUnconvertible) {
        throw faults::W32Fault::fromSystemError(EOVERFLOW);
    }
    // Signed, because days before 1970 become negative once kDaysTo1970 is subtracted.
    const auto dayNumber = static_cast<std::int64_t>(value / kTicksPerDay);
    const year_month_day date{sys_days{days{dayNumber - kDaysTo1970}}};
    // Whole milliseconds of the day; the sub-millisecond ticks are dropped, as the fields hold
    // none.
    const auto milliseconds = static_cast<unsigned>((value % kTicksPerDay) / kTicksPerMillisecond);
    CalendarTime time;
    time.year = static_cast<int>(date.year());
    time.month = static_cast<int>(static_cast<unsigned>(date.month()));
    time.day = static_cast<int>(static_cast<unsigned>(date.day()));
    // The last millisecond of a day, 86'399'999, splits into 23, 1439 % 60 = 59, 86'399 % 60 = 59
    // and 999.
    time.hour = static_cast<int>(milliseconds / 3'600'000);
    time.minute = static_cast<int>(milliseconds / 60'000 % 60);
    time.second = static_cast<int>(milliseconds / 1000 % 60);
    time.millisecond = static_cast<int>(milliseconds % 1000);
    return time;
}

platform::LocalDateTime toLocalDateTime(TimeValue value) {
    const CalendarTime fields = toCalendarTime(value);
    return {fields.year, fields.month, fields.day, fields.hour, fields.minute, fields.second};
}

TimeValue localTimeValue(platform::WallInstant when) {
    // floor rounds towards the past, so the remainder is never negative: 250 ms before 1970
    // becomes second -1 and 750 ms.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(when);
    const auto millisecond = (when - seconds).count();
    const platform::LocalDateTime local =
        platform::localDateTimeOf(static_cast<std::time_t>(seconds.time_since_epoch().count()));
    return toTimeValue(CalendarTime{local.year, local.month, local.day, local.hour, local.minute,
                                    local.second, static_cast<int>(millisecond)});
}

}  // namespace bravik::taskdoc
