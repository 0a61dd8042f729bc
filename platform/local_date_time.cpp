// local_date_time.cpp - local calendar fields and their text.
#include "platform/local_date_time.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace bravik::platform {
namespace {

// Century years are leap only when divisible by 400: 2000 is, 1900 is not.
bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be 1-12, because it indexes the table.
int daysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

}  // namespace

// The order matters: the month is checked before daysInMonth uses it as an index.
bool isValid(const LocalDateTime& time) {
    return time.year >= 1 && time.year <= kLastLocalYear && time.month >= 1 && time.month <= 12 &&
           time.day >= 1 && time.day <= daysInMonth(time.year, time.month) && time.hour >= 0 &&
           time.hour <= 23 && time.minute >= 0 && time.minute <= 59 && time.second >= 0 &&
           time.second <= 59;
}

// The fields are not checked here. %04d is a minimum width, so year 10000 prints all five digits.
std::string formatLocalDateTime(const LocalDateTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

std::optional<LocalDateTime> parseLocalDateTime(std::string_view text) {
    // Positions of the separators in "YYYY-MM-DDTHH:MM:SS"; every other character is a digit.
    // From 10000 on the year has a fifth digit in front, never a leading zero.
    constexpr std::string_view kPattern = "0000-00-00T00:00:00";
    const bool fiveDigitYear = text.size() == kPattern.size() + 1;
    if (fiveDigitYear && (text[0] < '1' || text[0] > '9')) {
        return std::nullopt;
    }
    // Without its first digit a five-digit year fits the same 19-character pattern.
    const std::string_view rest = fiveDigitYear ? text.substr(1) : text;
    if (rest.size() != kPattern.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const bool digit = rest[i] >= '0' && rest[i] <= '9';
        if (kPattern[i] == '0' ? !digit : rest[i] != kPattern[i]) {
            return std::nullopt;
        }
    }
    // The pattern check has left only digits at these positions, at most five in a row, so
    // from_chars can neither fail nor overflow.
    const auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        std::from_chars(text.data() + at, text.data() + at + length, value);
        return value;
    };
    // With a five-digit year every later field sits one place further on: the month starts at 6,
    // not 5.
    const std::size_t shift = fiveDigitYear ? 1 : 0;
    const LocalDateTime time{number(0, 4 + shift),      number(5 + shift, 2),
                             number(8 + shift, 2),      number(11 + shift, 2),
                             number(14 + shift, 2),     number(17 + shift, 2)};
    // The pattern checks only the shape; "2024-02-30T00:00:00" and years 0 or 10001 get this far
    // and are turned down here.
    return isValid(time) ? std::optional(time) : std::nullopt;
}

}  // namespace bravik::platform
