// local_date_time.h - a local wall-clock time as calendar fields, its text form and the instant
// it stands for in the current time zone.
#pragma once

#include <compare>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace bravik::platform {

// Calendar fields of a local wall-clock time, with no time zone: year 1-9999, month 1-12,
// day 1-31, hour 0-23, minute 0-59, second 0-59. Fields compare in calendar order.
struct LocalDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend auto operator<=>(const LocalDateTime&, const LocalDateTime&) = default;
};

// True when the fields name a day of the Gregorian calendar and a time of day in range.
bool isValid(const LocalDateTime& time);

// "YYYY-MM-DDTHH:MM:SS", zero-padded, so that the text order is the calendar order.
std::string formatLocalDateTime(const LocalDateTime& time);
// The form formatLocalDateTime writes, exactly; nothing for any other text or for fields that
// are not valid ("2024-02-30T00:00:00").
std::optional<LocalDateTime> parseLocalDateTime(std::string_view text);

// The local fields of an instant in the current time zone (localtime_r).
LocalDateTime localDateTimeOf(std::time_t instant);

// The first instant at which the local clock of the current time zone reads time or later:
// a time inside a daylight-saving gap gives the first moment after the gap (02:30 on a day whose
// clocks go from 02:00 to 03:00 gives 03:00), a time of a repeated hour its first instance.
// The fields must be valid. Call tzset() after the zone changed.
std::time_t instantOf(const LocalDateTime& time);

}  // namespace bravik::platform
