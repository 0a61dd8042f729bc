// local_date_time.cpp - local calendar fields, their text, and their instant by mktime.
#include "platform/local_date_time.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace bravik::platform {
namespace {

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// mktime reading the fields as standard time (isDst 0), daylight time (1) or its own guess (-1).
std::time_t mktimeAs(const LocalDateTime& time, int isDst) {
    std::tm fields{};
    fields.tm_year = time.year - 1900;
    fields.tm_mon = time.month - 1;
    fields.tm_mday = time.day;
    fields.tm_hour = time.hour;
    fields.tm_min = time.minute;
    fields.tm_sec = time.second;
    fields.tm_isdst = isDst;
    return std::mktime(&fields);
}

}  // namespace

bool isValid(const LocalDateTime& time) {
    return time.year >= 1 && time.year <= 9999 && time.month >= 1 && time.month <= 12 &&
           time.day >= 1 && time.day <= daysInMonth(time.year, time.month) && time.hour >= 0 &&
           time.hour <= 23 && time.minute >= 0 && time.minute <= 59 && time.second >= 0 &&
           time.second <= 59;
}

std::string formatLocalDateTime(const LocalDateTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

std::optional<LocalDateTime> parseLocalDateTime(std::string_view text) {
    // Positions of the separators in "YYYY-MM-DDTHH:MM:SS"; every other character is a digit.
    constexpr std::string_view kPattern = "0000-00-00T00:00:00";
    if (text.size() != kPattern.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kPattern[i] == '0' ? !digit : text[i] != kPattern[i]) {
            return std::nullopt;
        }
    }
    const auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        std::from_chars(text.data() + at, text.data() + at + length, value);
        return value;
    };
    const LocalDateTime time{number(0, 4),  number(5, 2),  number(8, 2),
                             number(11, 2), number(14, 2), number(17, 2)};
    return isValid(time) ? std::optional(time) : std::nullopt;
}

LocalDateTime localDateTimeOf(std::time_t instant) {
    std::tm fields{};
    localtime_r(&instant, &fields);
    return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
            fields.tm_hour,        fields.tm_min,     fields.tm_sec};
}

std::time_t instantOf(const LocalDateTime& time) {
    // The instants that mktime finds under either reading of daylight time. In a repeated hour
    // both read back as the same fields, and the earlier one is the first instance; in a gap
    // neither does, and the gap's end lies between them.
    std::time_t lowest = 0;
    std::time_t highest = 0;
    std::optional<std::time_t> exact;
    bool first = true;
    for (const int isDst : {-1, 0, 1}) {
        const std::time_t instant = mktimeAs(time, isDst);
        if (localDateTimeOf(instant) == time && (!exact || instant < *exact)) {
            exact = instant;
        }
        lowest = first ? instant : std::min(lowest, instant);
        highest = first ? instant : std::max(highest, instant);
        first = false;
    }
    if (exact) {
        return *exact;
    }
    // A gap: the local clock is monotonic around it, so search for the first instant that reads
    // time or later. The bounds are widened by hours, in case a zone's offset changed without a
    // change of daylight time and both readings landed on one side of the gap.
    for (int widen = 0; widen < 48 && localDateTimeOf(lowest) >= time; ++widen) {
        lowest -= 3600;
    }
    for (int widen = 0; widen < 48 && localDateTimeOf(highest) < time; ++widen) {
        highest += 3600;
    }
    // Invariant: lowest reads earlier than time, highest reads time or later.
    while (highest - lowest > 1) {
        const std::time_t middle = lowest + (highest - lowest) / 2;
        if (localDateTimeOf(middle) < time) {
            lowest = middle;
        } else {
            highest = middle;
        }
    }
    return highest;
}

}  // namespace bravik::platform
