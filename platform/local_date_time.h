// local_date_time.h - a local wall-clock time as calendar fields, and its text form. Which
// instant it stands for is platform/wall_clock.h's business.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace bravik::platform {

// Calendar fields of a local wall-clock time, with no time zone: year 1-10000 (the last year of
// the scheduler's calendar), month 1-12, day 1-31, hour 0-23, minute 0-59, second 0-59. Fields
// compare in calendar order.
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

// The last year the fields hold.
inline constexpr int kLastLocalYear = 10000;

// "YYYY-MM-DDTHH:MM:SS", zero-padded ("10000-01-01T00:00:00" in the last year).
std::string formatLocalDateTime(const LocalDateTime& time);
// The form formatLocalDateTime writes, exactly; nothing for any other text or for fields that
// are not valid ("2024-02-30T00:00:00").
std::optional<LocalDateTime> parseLocalDateTime(std::string_view text);

}  // namespace bravik::platform
