// occurrence.cpp - the odometer search over a schedule's fields, and its task and all-task forms.
#include "taskdoc/occurrence.h"

#include <bit>
#include <cstdint>
#include <optional>

#include <boost/date_time/gregorian_calendar.hpp>
#include <boost/date_time/year_month_day.hpp>

namespace bravik::taskdoc {

namespace {

// The Gregorian rules of Boost.Date_Time over plain integers. Its ready-made calendar checks
// every year against 1400..9999, one year short of the last year searched, and the check would
// cost a test on every call of the search.
using YearMonthDay = boost::date_time::year_month_day_base<unsigned, unsigned, unsigned>;
using Calendar = boost::date_time::gregorian_calendar_base<YearMonthDay, std::uint32_t>;

// The cursor of the search: a whole minute, each field counted as the calendar counts it.
struct Minute {
    unsigned year;
    unsigned month;
    unsigned day;
    unsigned hour;
    unsigned minute;
};

// The Julian day number of 1601-01-01, day 0 of time values.
constexpr std::uint32_t kJulianDay1601 = 2'305'814;

// Days of the year before the first of each month, February counted with 28 days.
constexpr unsigned kDaysBeforeMonth[13] = {0,   0,   31,  59,  90,  120, 151,
                                           181, 212, 243, 273, 304, 334};

// Bit k holds bit (k mod 7) of the days-of-week mask: the allowed days of a run of weeks. The
// factor has bits 0, 7, 14, ... 63, so the copies of the 7-bit mask never overlap.
constexpr std::uint64_t repeatWeek(std::uint32_t daysOfWeek) {
    return static_cast<std::uint64_t>(daysOfWeek & 0x7Fu) * 0x8102'0408'1020'4081u;
}

// The days 1-31 of a month whose first day falls on weekday firstWeekday that the repeated
// days-of-week mask allows: day d falls on weekday (firstWeekday + d - 1) mod 7.
constexpr std::uint64_t daysOnWeekdays(std::uint64_t weekPattern, unsigned firstWeekday) {
    return (weekPattern << 1) >> firstWeekday;
}

// Bits 1..length.
constexpr std::uint64_t monthDays(unsigned length) {
    return (std::uint64_t{2} << length) - 2;
}

// The values of mask at or above from; from is at most 63.
constexpr std::uint64_t atOrAbove(std::uint64_t mask, unsigned from) {
    return mask & (~std::uint64_t{0} << from);
}

class Search {
public:
    explicit Search(const Schedule& schedule)
        : m_months(schedule.months()),
          m_days(schedule.days()),
          m_hours(schedule.hours()),
          m_minutes(schedule.minutes()),
          m_weekdaysRestricted(schedule.daysOfWeek() != taskdoc::kAllDaysOfWeek),
          m_weekPattern(repeatWeek(schedule.daysOfWeek())),
          m_years(schedule.years()) {}

    std::optional<Minute> from(Minute at) const;

private:
    bool searchYear(Minute& at, bool leap, unsigned januaryWeekday) const;

    std::uint64_t m_months;
    std::uint64_t m_days;
    std::uint64_t m_hours;
    std::uint64_t m_minutes;
    bool m_weekdaysRestricted;
    std::uint64_t m_weekPattern;
    const taskdoc::YearRanges& m_years;
};

std::optional<Minute> Search::from(Minute at) const {
    // Whether a whole year holds a match depends only on whether it is a leap year and, when
    // days of the week are restricted, on the weekday of its 1 January: fourteen kinds of year.
    // A kind that failed once fails again, and once every kind has failed nothing can match,
    // which ends the search after a few decades at most.
    const unsigned allKinds = m_weekdaysRestricted ? 0x3FFFu : 0x81u;
    unsigned failedKinds = 0;
    bool wholeYear = false;
    // The weekday of 1 January of knownYear, carried from year to year without the calendar.
    unsigned knownYear = 0;
    unsigned knownWeekday = 0;
    for (;;) {
        if (!m_years.empty()) {
            const std::optional<unsigned> listed = m_years.firstAtOrAfter(at.year);
            if (!listed) {
                return std::nullopt;
            }
            if (*listed != at.year) {
                at = Minute{*listed, 1, 1, 0, 0};
                wholeYear = true;
            }
        }
        if (at.year > static_cast<unsigned>(kLastSearchYear)) {
            return std::nullopt;
        }
        const bool leap = Calendar::is_leap_year(at.year);
        // Without a days-of-week field the weekday plays no part, and stays 0 for the kind.
        unsigned januaryWeekday = 0;
        if (m_weekdaysRestricted) {
            if (knownYear != at.year) {
                knownWeekday = Calendar::day_of_week(YearMonthDay(at.year, 1, 1));
            }
            januaryWeekday = knownWeekday;
        }
        const unsigned kind = 1u << (leap ? 7 + januaryWeekday : januaryWeekday);
        if (!wholeYear || (failedKinds & kind) == 0) {
            if (searchYear(at, leap, januaryWeekday)) {
                return at;
            }
            if (wholeYear) {
                failedKinds |= kind;
                if (failedKinds == allKinds) {
                    return std::nullopt;
                }
            }
        }
        // A year of 365 days moves the weekday on by one, a leap year by two.
        knownYear = at.year + 1;
        knownWeekday = (januaryWeekday + (leap ? 2 : 1)) % 7;
        at = Minute{at.year + 1, 1, 1, 0, 0};
        wholeYear = true;
    }
}

// Moves at to the first match in its year at or after it; false when the year holds none.
bool Search::searchYear(Minute& at, bool leap, unsigned januaryWeekday) const {
    for (;;) {
        const std::uint64_t months = atOrAbove(m_months, at.month);
        if (months == 0) {
            return false;
        }
        const auto month = static_cast<unsigned>(std::countr_zero(months));
        if (month != at.month) {
            at = Minute{at.year, month, 1, 0, 0};
        }
        const unsigned length = Calendar::end_of_month_day(at.year, month);
        std::uint64_t days = atOrAbove(m_days & monthDays(length), at.day);
        if (m_weekdaysRestricted) {
            const unsigned firstWeekday =
                (januaryWeekday + kDaysBeforeMonth[month] + (leap && month > 2 ? 1 : 0)) % 7;
            days &= daysOnWeekdays(m_weekPattern, firstWeekday);
        }
        for (; days != 0; days &= days - 1) {
            const auto day = static_cast<unsigned>(std::countr_zero(days));
            if (day != at.day) {
                at = Minute{at.year, month, day, 0, 0};
            }
            for (std::uint64_t hours = atOrAbove(m_hours, at.hour); hours != 0;
                 hours &= hours - 1) {
                const auto hour = static_cast<unsigned>(std::countr_zero(hours));
                if (hour != at.hour) {
                    at.hour = hour;
                    at.minute = 0;
                }
                const std::uint64_t minutes = atOrAbove(m_minutes, at.minute);
                if (minutes != 0) {
                    at.minute = static_cast<unsigned>(std::countr_zero(minutes));
                    return true;
                }
            }
        }
        at = Minute{at.year, month + 1, 1, 0, 0};
    }
}

}  // namespace

TimeValue nextOccurrence(const Schedule& schedule, TimeValue bound) {
    const CalendarTime start = toCalendarTime(bound);
    Minute at{static_cast<unsigned>(start.year), static_cast<unsigned>(start.month),
              static_cast<unsigned>(start.day), static_cast<unsigned>(start.hour),
              static_cast<unsigned>(start.minute)};
    if (start.second != 0 || start.millisecond != 0) {
        // Minute 60 allows nothing, so the search carries into the next hour.
        ++at.minute;
    }
    const std::optional<Minute> found = Search(schedule).from(at);
    if (!found) {
        return kNever;
    }
    // The found fields are a valid date of years 1601-10000, so they convert without the checks
    // of toTimeValue.
    const TimeValue dayNumber =
        Calendar::day_number(YearMonthDay(found->year, found->month, found->day)) - kJulianDay1601;
    return ((dayNumber * 24 + found->hour) * 60 + found->minute) * kTicksPerMinute;
}

TimeValue previousOccurrence(const Schedule& schedule, TimeValue bound) {
    // Whether the next occurrence from a minute lies at or before bound is true for every minute
    // up to the one sought and false for every later one, so a binary search over the minutes
    // finds it with a few dozen forward searches.
    toCalendarTime(bound);  // refuses what is no time, as the forward search does
    std::uint64_t low = 0;
    std::uint64_t high = bound / kTicksPerMinute;
    TimeValue found = nextOccurrence(schedule, 0);
    if (found > bound) {
        return kNever;
    }
    // Invariant: the next occurrence from minute low is found and lies at or before bound.
    while (low < high) {
        const std::uint64_t middle = low + (high - low + 1) / 2;
        const TimeValue next = nextOccurrence(schedule, middle * kTicksPerMinute);
        if (next <= bound) {
            low = middle;
            found = next;
        } else {
            high = middle - 1;
        }
    }
    return found;
}

TimeValue nextOccurrence(const Task& task, TimeValue bound) {
    TimeValue best = kNever;
    for (const auto& schedule : task.schedules()) {
        // Only a strictly earlier result replaces the one found first.
        best = std::min(best, nextOccurrence(*schedule, bound));
    }
    return best;
}

}  // namespace bravik::taskdoc
