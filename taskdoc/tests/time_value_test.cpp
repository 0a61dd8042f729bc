// time_value_test.cpp - time values to calendar fields and back, and readings of the local clock.
#include "taskdoc/time_value.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>

#include "testsupport/fault_code.h"
#include "testsupport/scoped_time_zone.h"

namespace bravik::taskdoc {

static void PrintTo(const CalendarTime& t, std::ostream* os) {
    *os << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute << ":"
        << t.second << "." << t.millisecond;
}

namespace {

using testsupport::faultCodeOf;

TEST(TimeValueTest, ConvertsBothWays) {
    // Values worked out independently from the day count since 1601-01-01.
    const struct {
        CalendarTime time;
        TimeValue value;
    } kCases[] = {
        {{1601, 1, 1, 0, 0, 0, 0}, 0},
        {{1601, 1, 1, 0, 0, 0, 1}, kTicksPerMillisecond},
        {{1970, 1, 1, 0, 0, 0, 0}, 116'444'736'000'000'000},
        {{2009, 3, 2, 7, 0, 0, 1}, 128'804'508'000'010'000},
        // 2012 is a leap year.
        {{2012, 2, 29, 23, 59, 59, 999}, 129'750'335'999'990'000},
        {{9999, 12, 31, 23, 59, 59, 999}, 2'650'467'743'999'990'000},
        // The last whole millisecond below 2^63.
        {{30828, 9, 14, 2, 48, 5, 477}, 0x7FFF'FFFF'FFFF'FFFF - 5807},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c.time));
        EXPECT_EQ(toTimeValue(c.time), c.value);
        EXPECT_EQ(toCalendarTime(c.value), c.time);
    }
    // Ticks below a millisecond are not part of the fields.
    EXPECT_EQ(toCalendarTime(128'804'508'000'019'999), (CalendarTime{2009, 3, 2, 7, 0, 0, 1}));
}

TEST(TimeValueTest, RefusesFieldsOutOfRange) {
    const struct {
        const char* name;
        CalendarTime time;
    } kCases[] = {
        {"year 1600", {1600, 12, 31, 23, 59, 59, 999}},
        {"after the last value", {30828, 9, 14, 2, 48, 5, 478}},
        {"year 30829", {30829, 1, 1, 0, 0, 0, 0}},
        {"month 0", {2009, 0, 1, 0, 0, 0, 0}},
        {"month 13", {2009, 13, 1, 0, 0, 0, 0}},
        {"day 0", {2009, 1, 0, 0, 0, 0, 0}},
        // 2009 is not a leap year; 1900 is not either, being divisible by 100 but not by 400.
        {"29 February 2009", {2009, 2, 29, 0, 0, 0, 0}},
        {"29 February 1900", {1900, 2, 29, 0, 0, 0, 0}},
        {"31 April", {2009, 4, 31, 0, 0, 0, 0}},
        {"day 32", {2009, 1, 32, 0, 0, 0, 0}},
        {"hour 24", {2009, 1, 1, 24, 0, 0, 0}},
        {"minute 60", {2009, 1, 1, 0, 60, 0, 0}},
        {"second 60", {2009, 1, 1, 0, 0, 60, 0}},
        {"millisecond 1000", {2009, 1, 1, 0, 0, 0, 1000}},
        {"negative hour", {2009, 1, 1, -1, 0, 0, 0}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(faultCodeOf([&] { toTimeValue(c.time); }), faults::codeFromSystemError(EINVAL));
    }
}

TEST(TimeValueTest, RefusesValuesFromTwoToTheSixtyThree) {
    for (const TimeValue value : {TimeValue{1} << 63, kNever}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(faultCodeOf([&] { toCalendarTime(value); }),
                  faults::codeFromSystemError(EOVERFLOW));
    }
}

using testsupport::ScopedTimeZone;

TEST(TimeValueTest, LocalTimeKeepsTheWallClockFieldsOfTheZone) {
    using namespace std::chrono;
    // 2009-03-02 07:00:00.250 UTC.
    const platform::WallInstant instant = sys_days{2009y / March / 2} + 7h + 250ms;
    {
        const ScopedTimeZone utc("UTC0");
        EXPECT_EQ(localTimeValue(instant), toTimeValue(CalendarTime{2009, 3, 2, 7, 0, 0, 250}));
    }
    {
        // Five hours west of UTC, written as a POSIX rule so no zone database is needed.
        const ScopedTimeZone west("EST5");
        EXPECT_EQ(localTimeValue(instant), toTimeValue(CalendarTime{2009, 3, 2, 2, 0, 0, 250}));
        // Across midnight and the end of February.
        EXPECT_EQ(localTimeValue(sys_days{2009y / March / 1} + 3h),
                  toTimeValue(CalendarTime{2009, 2, 28, 22, 0, 0, 0}));
    }
}

TEST(TimeValueTest, LocalTimeHoldsBeyondTheRangeOfNanosecondClocks) {
    using namespace std::chrono;
    const ScopedTimeZone utc("UTC0");
    // A count of nanoseconds in 64 bits ends at 2262-04-11T23:47:16.854775807.
    EXPECT_EQ(localTimeValue(sys_days{2262y / April / 12} + 1h + 5ms),
              toTimeValue(CalendarTime{2262, 4, 12, 1, 0, 0, 5}));
    EXPECT_EQ(localTimeValue(sys_days{9999y / December / 31} + 23h + 59min + 30s),
              toTimeValue(CalendarTime{9999, 12, 31, 23, 59, 30, 0}));
}

}  // namespace

}  // namespace bravik::taskdoc
