// occurrence_test.cpp - the next and previous occurrence of a schedule, and the next of a task.
#include "taskdoc/occurrence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "testsupport/fault_code.h"
#include "testsupport/schedule_text.h"

namespace bravik::taskdoc {

namespace {

using testsupport::makeSchedule;
using testsupport::makeTask;
using testsupport::ScheduleText;

// Puts every field into the trace text, so a failed random case can be rebuilt as a table row
// without rerunning the generator. The five masks share one formatter; the years are ranges rather
// than a mask and need their own.
std::string describe(const Schedule& s) {
    const auto text = [](std::uint64_t mask) {
        return formatValueSet(mask, kDocumentSeparators, printNumber);
    };
    return "minutes=" + text(s.minutes()) + " hours=" + text(s.hours()) +
           " daysOfWeek=" + text(s.daysOfWeek()) + " days=" + text(s.days()) +
           " months=" + text(s.months()) +
           " years=" + formatYears(s.years(), kDocumentSeparators, printNumber);
}

// The tests compare times through this text, so a mismatch prints as two dates instead of two raw
// numbers. kNever is no calendar time and has to be caught before the conversion.
std::string describe(TimeValue value) {
    if (value == kNever) {
        return "never";
    }
    const CalendarTime t = toCalendarTime(value);
    // A four-digit year gives 23 characters, as in "2009-03-02 07:00:00.000", and a year such as
    // 10000 gives 24. With the closing NUL both fit well inside 40, so snprintf cuts nothing off.
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond);
    return text;
}

// Left-out parts are zero, so at(2009, 3, 2) is the midnight that begins 2 March and at(2009, 3,
// 2, 7) is 07:00 sharp.
TimeValue at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             int millisecond = 0) {
    return toTimeValue(CalendarTime{year, month, day, hour, minute, second, millisecond});
}

// The bound is inclusive: a match exactly on it is the answer, while one millisecond later the
// search moves on to the next match. With 07:00 daily, a bound of 07:00:00.000 gives the same day
// and 07:00:00.001 gives the next.
TEST(NextOccurrenceTest, FindsTheEarliestMatchingMinute) {
    // A field left out of a row's schedule allows every value. That is why "day 31 skips April"
    // expects 31 May at 00:00, the first minute of the matching day, and why {} matches each
    // minute.
    const struct {
        const char* name;
        ScheduleText schedule;
        TimeValue bound;
        TimeValue expected;
    } kCases[] = {
        {"bound on a match", {.minutes = "0", .hours = "7"}, at(2009, 3, 2, 7), at(2009, 3, 2, 7)},
        {"a millisecond past a match",
         {.minutes = "0", .hours = "7"},
         at(2009, 3, 2, 7, 0, 0, 1),
         at(2009, 3, 3, 7)},
        {"every minute rounds up", {}, at(2009, 3, 2, 10, 15, 30), at(2009, 3, 2, 10, 16)},
        {"every minute across the year end", {}, at(2009, 12, 31, 23, 59, 0, 1), at(2010, 1, 1)},
        {"later minute of the same hour",
         {.minutes = "10,40"},
         at(2009, 3, 2, 10, 15),
         at(2009, 3, 2, 10, 40)},
        {"later hour resets the minute",
         {.minutes = "10,40", .hours = "9,12"},
         at(2009, 3, 2, 10, 15),
         at(2009, 3, 2, 12, 10)},
        // April has no 31st.
        {"day 31 skips April", {.days = "31"}, at(2009, 4, 15), at(2009, 5, 31)},
        {"days 15,31 from 20 April", {.days = "15,31"}, at(2009, 4, 20), at(2009, 5, 15)},
        {"days 15,31 from 10 April", {.days = "15,31"}, at(2009, 4, 10), at(2009, 4, 15)},
        // 13 February 2009 is a Friday, the first Friday the 13th of that year.
        {"Friday the 13th", {.daysOfWeek = "5", .days = "13"}, at(2009, 1, 1), at(2009, 2, 13)},
        // 2012 is the first leap year after 2009.
        {"leap day from after a February",
         {.days = "29", .months = "2"},
         at(2009, 3, 1),
         at(2012, 2, 29)},
        {"leap day in the same year",
         {.days = "29", .months = "2"},
         at(2012, 1, 10),
         at(2012, 2, 29)},
        {"leap day after it rang",
         {.minutes = "0", .hours = "0", .days = "29", .months = "2"},
         at(2012, 2, 29, 0, 0, 0, 1),
         at(2016, 2, 29)},
        // 2100 is not a leap year; 2400 is.
        {"leap day over 2100", {.days = "29", .months = "2"}, at(2096, 3, 1), at(2104, 2, 29)},
        {"leap day in 2400", {.days = "29", .months = "2"}, at(2396, 3, 1), at(2400, 2, 29)},
        // 29 February 2012 is a Wednesday, 29 February 2016 a Monday.
        {"leap day on a Monday",
         {.daysOfWeek = "1", .days = "29", .months = "2"},
         at(2012, 1, 1),
         at(2016, 2, 29)},
        {"day 30 of February", {.days = "30", .months = "2"}, at(2009, 1, 1), kNever},
        {"day 31 of April and June", {.days = "31", .months = "4,6"}, at(2009, 1, 1), kNever},
        {"the last listed year is past", {.years = "2010"}, at(2011, 1, 1), kNever},
        {"a later listed range", {.years = "2012-2013"}, at(2009, 6, 1), at(2012, 1, 1)},
        {"inside a listed range",
         {.minutes = "30", .years = "2005-2010,2012"},
         at(2009, 6, 1, 8, 31),
         at(2009, 6, 1, 9, 30)},
        {"into the next listed range",
         {.years = "2005-2009,2012"},
         at(2009, 12, 31, 23, 59, 1),
         at(2012, 1, 1)},
        // Neither 2010 nor 2014 is a leap year.
        {"no listed leap year",
         {.days = "29", .months = "2", .years = "2010,2014"},
         at(2009, 1, 1),
         kNever},
        {"a listed leap year",
         {.days = "29", .months = "2", .years = "2010,2016"},
         at(2009, 1, 1),
         at(2016, 2, 29)},
        {"every field one value",
         {.minutes = "59",
          .hours = "23",
          .daysOfWeek = "4",
          .days = "31",
          .months = "12",
          .years = "2015"},
         at(2009, 1, 1),
         at(2015, 12, 31, 23, 59)},
        // 10000 is a leap year, the last one the calendar has.
        {"the leap day of the last year",
         {.days = "29", .months = "2"},
         at(9997, 3, 1),
         at(10000, 2, 29)},
        {"past the last year", {}, at(10000, 12, 31, 23, 59, 0, 1), kNever},
        {"a bound after the last year", {}, at(12000, 6, 1), kNever},
        {"years listed only after the last year", {.years = "10001-20000"}, at(2009, 1, 1), kNever},
        {"years listed only before the first value",
         {.years = "1400-1500"},
         at(2009, 1, 1),
         kNever},
    };
    // The checks are EXPECT and not ASSERT, so one wrong row does not hide the rows after it. The
    // trace names the row, since every row fails at the same source line.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(nextOccurrence(makeSchedule(c.schedule), c.bound)),
                  describe(c.expected));
    }
}

// A bound of kNever is an error and not a search without result: it has to throw the EOVERFLOW
// fault, so a caller cannot feed one search's "never" into the next unnoticed.
TEST(NextOccurrenceTest, RefusesABoundThatIsNoTime) {
    EXPECT_EQ(testsupport::faultCodeOf([] { nextOccurrence(Schedule{}, kNever); }),
              faults::codeFromSystemError(EOVERFLOW));
}

// Holds one of three outcomes: a match, the end of the calendar, or neither when the horizon ran
// out first. The last two are kept apart because only the end of the calendar proves that the
// right answer is kNever.
struct ReferenceResult {
    std::optional<TimeValue> found;
    // Whether the walk went to the end of the last searched year without a match.
    bool calendarEnded = false;
};

// The first minute from bound on that the schedule allows, found by testing each day's date
// fields (with std::chrono's calendar, not the search's) and then each minute of a matching day.
// Stops after horizonDays days or at the end of the last searched year.
ReferenceResult referenceSearch(const Schedule& s, TimeValue bound, int horizonDays) {
    using namespace std::chrono;
    // The bound is split with the code's own toCalendarTime; from here on only std::chrono steps
    // the dates, so month lengths and leap years are checked against an independent source.
    const CalendarTime start = toCalendarTime(bound);
    sys_days date{year{start.year} / start.month / start.day};
    // Rounds up, because a minute that has already begun lies before the bound. 10:15:30 gives 615
    // + 1 = 616, which is 10:16. 23:59:00.001 gives 1440, so the minute loop does not run on the
    // first day and the walk goes on to the next midnight.
    int firstMinute =
        start.hour * 60 + start.minute + (start.second != 0 || start.millisecond != 0 ? 1 : 0);
    // The bound's time of day limits the first day only; the step expression sets firstMinute back
    // to 0, so each later day is tested from midnight.
    for (int n = 0; n < horizonDays; ++n, date += days{1}, firstMinute = 0) {
        const year_month_day ymd{date};
        const int y = static_cast<int>(ymd.year());
        // Tested before the schedule's fields, so a schedule that still matches after the last
        // searched year cannot give a result there. Reaching this point means that every day from
        // the bound to the end of the calendar was tried.
        if (y > kLastSearchYear) {
            return {std::nullopt, true};
        }
        const unsigned m = static_cast<unsigned>(ymd.month());
        const unsigned d = static_cast<unsigned>(ymd.day());
        // c_encoding counts Sunday as 0 and Saturday as 6, the same bit numbers that daysOfWeek
        // uses: "5" in the tables is a Friday.
        const unsigned w = weekday{date}.c_encoding();
        // An empty year list allows every year, so it must be tested before contains. In the
        // masks, bit n stands for the value n, so months start at bit 1 and days at bit 1. A day
        // has to pass the month, day and weekday tests together.
        if ((!s.years().empty() && !s.years().contains(static_cast<unsigned>(y))) ||
            (s.months() >> m & 1) == 0 || (s.days() >> d & 1) == 0 ||
            (s.daysOfWeek() >> w & 1) == 0) {
            continue;
        }
        for (int minute = firstMinute; minute < 1440; ++minute) {
            // A day has 1440 minutes, and the number splits into hour and minute: 616 is hour 616
            // / 60 = 10 and minute 616 % 60 = 16. Counting upwards makes the first hit the
            // earliest.
            if ((s.hours() >> (minute / 60) & 1) != 0 && (s.minutes() >> (minute % 60) & 1) != 0) {
                return {at(y, static_cast<int>(m), static_cast<int>(d), minute / 60, minute % 60),
                        false};
            }
        }
    }
    // The horizon is used up, which says nothing about later days; the caller may then only demand
    // that a result lies beyond it.
    return {};
}

// Random fields: often every value, otherwise a few values or a run; days and months lean
// towards the ends of months and February, where the calendar's exceptions are.
class ScheduleGenerator {
public:
    // The fixed seed repeats the same cases in each run of one build, so a failure can be
    // reproduced. Each draw advances the shared engine, so adding or moving a draw changes all the
    // cases after it.
    explicit ScheduleGenerator(std::uint32_t seed) : m_random(seed) {}

    // Each field is restricted with its own probability, and one that is not set keeps the default
    // of Schedule. aroundYear places the listed years near the bound, where they can affect the
    // result.
    Schedule schedule(int aroundYear) {
        Schedule s;
        if (chance(0.6)) {
            s.setMinutes(values(0, 59, {}));
        }
        if (chance(0.6)) {
            s.setHours(static_cast<std::uint32_t>(values(0, 23, {})));
        }
        if (chance(0.4)) {
            s.setDaysOfWeek(static_cast<std::uint32_t>(values(0, 6, {})));
        }
        if (chance(0.5)) {
            // The largest value drawn here is 31, so the mask's highest bit still fits the 32-bit
            // type and the cast loses nothing.
            s.setDays(static_cast<std::uint32_t>(values(1, 31, {28, 29, 30, 31})));
        }
        if (chance(0.4)) {
            s.setMonths(static_cast<std::uint32_t>(values(1, 12, {2})));
        }
        if (chance(0.25)) {
            // The one to three ranges are drawn independently, so they may overlap, touch, repeat
            // or come in descending order, and YearRanges has to cope with each.
            YearRanges years;
            for (int n = number(1, 3); n > 0; --n) {
                const int lo = aroundYear + number(-3, 30);
                // Half of the ranges are a single year; the others end up to six years after they
                // start. Near year 10000 a range may reach past the last searched year, up to
                // 10036, which still fits 16 bits.
                years.add({static_cast<std::uint16_t>(lo),
                           static_cast<std::uint16_t>(lo + number(0, chance(0.5) ? 0 : 6))});
            }
            s.setYears(years);
        }
        return s;
    }

    // The bounds from 9980 on are what lets the reference walk reach the end of the calendar
    // within its horizon; from 2400 or earlier the horizon always ends first.
    TimeValue bound() {
        // Mostly years of this era; some near the end of the calendar.
        const int y = chance(0.1) ? number(9980, 10000) : number(1601, 2400);
        const int m = number(1, 12);
        // The day is drawn up to the true length of its month, 29 for February 2012 and 28 for
        // February 2009, so the bound is always a real date.
        const int lastDay = static_cast<int>(static_cast<unsigned>(
            std::chrono::year_month_day_last{std::chrono::year{y} / m / std::chrono::last}.day()));
        // Half of the bounds fall on a whole minute, where the bound itself may match. The others
        // nearly always carry seconds or milliseconds and exercise the rounding.
        const bool whole = chance(0.5);
        return at(y, m, number(1, lastDay), number(0, 23), number(0, 59), whole ? 0 : number(0, 59),
                  whole ? 0 : number(0, 999));
    }

    // Both ends are included, and lo must not be greater than hi.
    int number(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }

private:
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }

    // Returns a mask with bit v set for each chosen value v. It is never zero, since both ways of
    // choosing set at least one bit; hi must stay below 64.
    std::uint64_t values(int lo, int hi, std::vector<int> favoured) {
        std::uint64_t mask = 0;
        if (chance(0.3)) {
            const int a = number(lo, hi);
            // A run holds at most nine values and is cut at hi: for minutes, a = 55 gives an end
            // from 55 to 59.
            const int b = number(a, std::min(hi, a + 8));
            for (int v = a; v <= b; ++v) {
                // The 1 has to be 64 bits wide, because minute values go up to 59 and shifting an
                // int that far is undefined.
                mask |= std::uint64_t{1} << v;
            }
            return mask;
        }
        for (int n = number(1, 3); n > 0; --n) {
            // The emptiness test comes first, as an empty list would give an index range ending at
            // -1. Drawing the same value twice sets the same bit, so three draws may leave fewer
            // than three values.
            const int v = !favoured.empty() && chance(0.5)
                              ? favoured[static_cast<std::size_t>(
                                    number(0, static_cast<int>(favoured.size()) - 1))]
                              : number(lo, hi);
            mask |= std::uint64_t{1} << v;
        }
        return mask;
    }

    std::mt19937 m_random;
};

TEST(NextOccurrenceTest, AgreesWithAMinuteByMinuteSearch) {
    // 21960 days, a little over 60 years. A leap day on one given weekday can take 40 years to
    // return across a year such as 2100, so a much shorter horizon would leave more cases to the
    // weaker check below.
    constexpr int kHorizonDays = 60 * 366;
    ScheduleGenerator generate(20090302);
    int found = 0;
    for (int n = 0; n < 5000; ++n) {
        // The bound comes first because the schedule's listed years are placed around its year.
        const TimeValue bound = generate.bound();
        const Schedule schedule = generate.schedule(toCalendarTime(bound).year);
        const TimeValue result = nextOccurrence(schedule, bound);
        const ReferenceResult reference = referenceSearch(schedule, bound, kHorizonDays);
        SCOPED_TRACE(describe(schedule) + " from " + describe(bound));
        if (reference.found) {
            ++found;
            ASSERT_EQ(describe(result), describe(*reference.found));
        } else if (reference.calendarEnded) {
            // The walk tried every remaining day of the calendar, so here any result other than
            // kNever is wrong.
            ASSERT_EQ(result, kNever);
        } else {
            // Nothing within the horizon: the search may only find something beyond it.
            ASSERT_TRUE(result == kNever || result >= bound + kHorizonDays * kTicksPerDay)
                << describe(result);
        }
    }
    // Most generated schedules fire; the comparison must not pass on empty results alone.
    EXPECT_GT(found, 3500);
}

// The mirror image of the forward search, except for rounding: the bound's seconds are dropped
// instead of rounded up. With hours and minutes left out, the latest minute of a day is 23:59, so
// "day 31 skips April" expects 31 March 23:59.
TEST(PreviousOccurrenceTest, FindsTheLatestMatchingMinute) {
    const struct {
        const char* name;
        ScheduleText schedule;
        TimeValue bound;
        TimeValue expected;
    } kCases[] = {
        {"bound on a match", {.minutes = "0", .hours = "7"}, at(2009, 3, 2, 7), at(2009, 3, 2, 7)},
        {"a minute before a match",
         {.minutes = "0", .hours = "7"},
         at(2009, 3, 2, 6, 59),
         at(2009, 3, 1, 7)},
        // The bound's minute has begun, so it counts.
        {"seconds into a match",
         {.minutes = "45", .hours = "6"},
         at(2026, 12, 15, 6, 45, 30),
         at(2026, 12, 15, 6, 45)},
        {"every minute keeps the bound's minute",
         {},
         at(2009, 3, 2, 10, 15, 30),
         at(2009, 3, 2, 10, 15)},
        {"earlier minute of a later hour",
         {.minutes = "10,40", .hours = "9,12"},
         at(2009, 3, 2, 12, 5),
         at(2009, 3, 2, 9, 40)},
        {"across the year start",
         {.minutes = "30", .hours = "23"},
         at(2010, 1, 1, 0, 10),
         at(2009, 12, 31, 23, 30)},
        {"day 31 skips April", {.days = "31"}, at(2009, 5, 15), at(2009, 3, 31, 23, 59)},
        {"Once date past",
         {.minutes = "45", .hours = "6", .days = "15", .months = "12", .years = "2026"},
         at(2026, 12, 15, 19, 48),
         at(2026, 12, 15, 6, 45)},
        {"Once date years ago",
         {.minutes = "0", .hours = "10", .days = "1", .months = "5", .years = "2009"},
         at(2026, 12, 15, 19, 48),
         at(2009, 5, 1, 10)},
        {"Once date ahead",
         {.minutes = "45", .hours = "6", .days = "16", .months = "12", .years = "2026"},
         at(2026, 12, 15, 19, 48),
         kNever},
        // 2012 and 2008 are leap years, 2009 to 2011 are not.
        {"leap day before a later February",
         {.minutes = "0", .hours = "0", .days = "29", .months = "2"},
         at(2011, 3, 1),
         at(2008, 2, 29)},
        {"leap day itself",
         {.days = "29", .months = "2"},
         at(2012, 2, 29, 12, 0, 0, 1),
         at(2012, 2, 29, 12)},
        // 2100 is not a leap year; 2000 is.
        {"leap day back over 2100",
         {.days = "29", .months = "2"},
         at(2103, 3, 1),
         at(2096, 2, 29, 23, 59)},
        // 29 February 2016 is a Monday, 29 February 2012 a Wednesday.
        {"leap day on a Wednesday",
         {.minutes = "0", .hours = "8", .daysOfWeek = "3", .days = "29", .months = "2"},
         at(2020, 1, 1),
         at(2012, 2, 29, 8)},
        {"leap day in listed years without one",
         {.days = "29", .months = "2", .years = "2009-2011"},
         at(2026, 1, 1),
         kNever},
        {"the last year of an ended range",
         {.minutes = "0", .hours = "8", .years = "2005-2009,2012"},
         at(2011, 6, 1),
         at(2009, 12, 31, 8)},
        {"inside a listed range",
         {.minutes = "30", .years = "2005-2010,2012"},
         at(2012, 6, 1, 8, 29),
         at(2012, 6, 1, 7, 30)},
        {"a range not yet begun", {.years = "2030-2031"}, at(2026, 12, 15), kNever},
        {"day 30 of February", {.days = "30", .months = "2"}, at(2026, 1, 1), kNever},
        {"the first minute there is",
         {.minutes = "0", .hours = "0", .days = "1", .months = "1", .years = "1601"},
         at(2026, 1, 1),
         at(1601, 1, 1)},
        {"the bound is the first minute", {}, at(1601, 1, 1), at(1601, 1, 1)},
        {"years listed only before the first value",
         {.years = "1400-1500"},
         at(2009, 1, 1),
         kNever},
        {"a bound after the last year",
         {.minutes = "0", .hours = "12"},
         at(12000, 6, 1),
         at(10000, 12, 31, 12)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(previousOccurrence(makeSchedule(c.schedule), c.bound)),
                  describe(c.expected));
    }
    // Going backwards too, kNever as a bound is refused with the same fault instead of being taken
    // as a very late time.
    EXPECT_EQ(testsupport::faultCodeOf([] { previousOccurrence(Schedule{}, kNever); }),
              faults::codeFromSystemError(EOVERFLOW));
}

// The last minute at or before bound that the schedule allows, walking back day by day with
// std::chrono's calendar for at most horizonDays days; nullopt when none is found.
std::optional<TimeValue> referenceBackwardSearch(const Schedule& s, TimeValue bound,
                                                 int horizonDays) {
    using namespace std::chrono;
    const CalendarTime start = toCalendarTime(bound);
    sys_days date{year{start.year} / start.month / start.day};
    // Seconds are ignored, since a minute that has begun counts: 06:45:30 gives 6 * 60 + 45 = 405,
    // and 06:45 itself is tested first.
    int lastMinute = start.hour * 60 + start.minute;
    // Only the bound's own day is cut short; each earlier day is walked from minute 1439, which is
    // 23:59.
    for (int n = 0; n < horizonDays; ++n, date -= days{1}, lastMinute = 1439) {
        const year_month_day ymd{date};
        const int y = static_cast<int>(ymd.year());
        // 1601 is the first year with time values. This needs no flag of its own as in the forward
        // walk: the bound then lies less than a horizon after the first value, so the caller's
        // distance check accepts nothing but kNever.
        if (y < 1601) {
            return std::nullopt;
        }
        const unsigned m = static_cast<unsigned>(ymd.month());
        const unsigned d = static_cast<unsigned>(ymd.day());
        const unsigned w = weekday{date}.c_encoding();
        // A day after the last searched year is skipped and does not end the walk, because going
        // back can still reach a year that counts.
        if (y > kLastSearchYear ||
            (!s.years().empty() && !s.years().contains(static_cast<unsigned>(y))) ||
            (s.months() >> m & 1) == 0 || (s.days() >> d & 1) == 0 ||
            (s.daysOfWeek() >> w & 1) == 0) {
            continue;
        }
        // Counting down makes the first hit the latest minute of the day.
        for (int minute = lastMinute; minute >= 0; --minute) {
            if ((s.hours() >> (minute / 60) & 1) != 0 && (s.minutes() >> (minute % 60) & 1) != 0) {
                return at(y, static_cast<int>(m), static_cast<int>(d), minute / 60, minute % 60);
            }
        }
    }
    return std::nullopt;
}

// Besides the comparison with the reference walk, each result is checked against nextOccurrence,
// so the two searches also have to agree with each other.
TEST(PreviousOccurrenceTest, AgreesWithAMinuteByMinuteSearchBackwards) {
    constexpr int kHorizonDays = 60 * 366;
    ScheduleGenerator generate(20261215);
    int found = 0;
    for (int n = 0; n < 2000; ++n) {
        const TimeValue bound = generate.bound();
        // Listed years lie mostly after the bound's; start them decades earlier so that many
        // ranges have ended.
        const Schedule schedule = generate.schedule(toCalendarTime(bound).year - 25);
        const TimeValue result = previousOccurrence(schedule, bound);
        // At this point an empty reference covers both the horizon and the start of the calendar;
        // the distance check below serves for either.
        const std::optional<TimeValue> reference =
            referenceBackwardSearch(schedule, bound, kHorizonDays);
        SCOPED_TRACE(describe(schedule) + " back from " + describe(bound));
        if (reference) {
            ++found;
            ASSERT_EQ(describe(result), describe(*reference));
        } else {
            // Nothing within the horizon: the search may only find something before it.
            ASSERT_TRUE(result == kNever || result + kHorizonDays * kTicksPerDay <= bound)
                << describe(result);
        }
        // Nothing the forward search finds lies between the result and the bound.
        if (result != kNever) {
            // Starts one minute after the result, since the bound is inclusive and the forward
            // search would otherwise find the result again. With a result of 06:45 and a bound of
            // 06:45:30 it searches from 06:46. A schedule with nothing left gives kNever, which
            // must compare greater than the bound.
            ASSERT_GT(nextOccurrence(schedule, result + kTicksPerMinute), bound);
        }
    }
    // Guards against a run in which nearly every schedule is empty and the exact comparison hardly
    // ever happens: more than 1500 of the 2000 cases must have a match.
    EXPECT_GT(found, 1500);
}

const ScheduleText kAt0800{.minutes = "0", .hours = "8"};
const ScheduleText kAt0730{.minutes = "30", .hours = "7"};
// Each field is valid by itself, but no year has such a date, so this schedule never fires.
const ScheduleText kFebruary30{.days = "30", .months = "2"};

// A task's next occurrence is the earliest among its schedules, whatever their order: 07:30 wins
// over 08:00 from either position.
TEST(NextOccurrenceTest, TaskTakesItsEarliestSchedule) {
    const TimeValue bound = at(2009, 3, 2, 6);
    EXPECT_EQ(nextOccurrence(*makeTask({kAt0800, kAt0730}), bound), at(2009, 3, 2, 7, 30));
    EXPECT_EQ(nextOccurrence(*makeTask({kAt0730, kAt0800}), bound), at(2009, 3, 2, 7, 30));
    // A schedule that never fires must not hide the ones after it. Only when no schedule has an
    // occurrence, or the task has no schedule at all, is the answer kNever.
    EXPECT_EQ(nextOccurrence(*makeTask({kFebruary30, kAt0800}), bound), at(2009, 3, 2, 8));
    EXPECT_EQ(nextOccurrence(*makeTask({kFebruary30}), bound), kNever);
    EXPECT_EQ(nextOccurrence(*makeTask({}), bound), kNever);
}

}  // namespace

}  // namespace bravik::taskdoc
