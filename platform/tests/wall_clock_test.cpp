// wall_clock_test.cpp - the instant a local time means around changes of the clock, and the local
// time of an instant.
#include "platform/wall_clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <optional>

#include "testsupport/scoped_time_zone.h"

namespace bravik {

using platform::LocalDateTime;
using testsupport::ScopedTimeZone;

namespace {

// Seconds since the epoch of a UTC calendar time.
std::time_t utc(int year, int month, int day, int hour, int minute, int second = 0) {
    return platform::fieldsAsUtc({year, month, day, hour, minute, second});
}

}  // namespace

TEST(WallClockTest, InstantsAroundDaylightSavingChanges) {
    const ScopedTimeZone zone("Europe/Berlin");
    // Berlin: on 2024-03-31 the clocks go from 02:00 CET (UTC+1) to 03:00 CEST (UTC+2); on
    // 2024-10-27 from 03:00 CEST back to 02:00 CET, so 02:00-02:59 happens twice: first from
    // 00:00 UTC, then from 01:00 UTC.
    const std::time_t firstInstance = utc(2024, 10, 27, 0, 30);
    const std::time_t secondInstance = utc(2024, 10, 27, 1, 30);
    const struct {
        const char* name;
        LocalDateTime local;
        std::optional<std::time_t> registered;
        std::time_t instant;
    } kCases[] = {
        {"winter", {2024, 1, 15, 7, 30, 0}, std::nullopt, utc(2024, 1, 15, 6, 30)},
        {"summer", {2024, 7, 15, 7, 30, 0}, std::nullopt, utc(2024, 7, 15, 5, 30)},
        {"just before the gap", {2024, 3, 31, 1, 59, 59}, std::nullopt, utc(2024, 3, 31, 0, 59, 59)},
        {"start of the gap", {2024, 3, 31, 2, 0, 0}, std::nullopt, utc(2024, 3, 31, 1, 0)},
        {"inside the gap", {2024, 3, 31, 2, 30, 0}, std::nullopt, utc(2024, 3, 31, 1, 0)},
        {"inside the gap, registered", {2024, 3, 31, 2, 30, 0}, utc(2024, 3, 31, 0, 59, 50),
         utc(2024, 3, 31, 1, 0)},
        {"end of the gap", {2024, 3, 31, 2, 59, 59}, std::nullopt, utc(2024, 3, 31, 1, 0)},
        {"after the gap", {2024, 3, 31, 3, 0, 0}, std::nullopt, utc(2024, 3, 31, 1, 0)},
        {"before the repeated hour", {2024, 10, 27, 1, 59, 0}, std::nullopt,
         utc(2024, 10, 26, 23, 59)},
        {"start of the repeated hour", {2024, 10, 27, 2, 0, 0}, std::nullopt, utc(2024, 10, 27, 0, 0)},
        {"repeated hour, registered unknown", {2024, 10, 27, 2, 30, 0}, std::nullopt,
         firstInstance},
        {"repeated hour, registered the day before", {2024, 10, 27, 2, 30, 0},
         utc(2024, 10, 26, 12, 0), firstInstance},
        {"repeated hour, registered at the first instance", {2024, 10, 27, 2, 30, 0},
         firstInstance, firstInstance},
        {"repeated hour, registered during the second instance", {2024, 10, 27, 2, 30, 0},
         utc(2024, 10, 27, 1, 29, 50), secondInstance},
        {"repeated hour, registered between the instances", {2024, 10, 27, 2, 30, 0},
         firstInstance + 1, secondInstance},
        {"repeated hour, both instances past", {2024, 10, 27, 2, 30, 0}, secondInstance + 60,
         secondInstance},
        {"after the repeated hour", {2024, 10, 27, 3, 0, 0}, std::nullopt, utc(2024, 10, 27, 2, 0)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::instantOf(c.local, c.registered), c.instant);
    }
    EXPECT_EQ(platform::localDateTimeOf(secondInstance), (LocalDateTime{2024, 10, 27, 2, 30, 0}));
    EXPECT_EQ(platform::utcOffsetAt(firstInstance), 7200);
    EXPECT_EQ(platform::utcOffsetAt(secondInstance), 3600);
}

TEST(WallClockTest, ChangesOfOffsetWithoutDaylightSaving) {
    // Moscow went from UTC+4 to UTC+3 on 2014-10-26 at 02:00 local time, daylight saving time in
    // neither: 01:00-01:59 happened twice.
    const ScopedTimeZone moscow("Europe/Moscow");
    const LocalDateTime repeated{2014, 10, 26, 1, 30, 0};
    EXPECT_EQ(platform::instantOf(repeated), utc(2014, 10, 25, 21, 30));
    EXPECT_EQ(platform::instantOf(repeated, utc(2014, 10, 25, 22, 0)), utc(2014, 10, 25, 22, 30));
    // Samoa skipped 2011-12-30 entirely, from UTC-10 to UTC+14.
    const ScopedTimeZone apia("Pacific/Apia");
    EXPECT_EQ(platform::instantOf({2011, 12, 30, 12, 0, 0}), utc(2011, 12, 30, 10, 0));
    EXPECT_EQ(platform::localDateTimeOf(utc(2011, 12, 30, 10, 0)),
              (LocalDateTime{2011, 12, 31, 0, 0, 0}));
}

TEST(WallClockTest, PlainZonesAndTheLastYear) {
    const ScopedTimeZone zone("UTC");
    EXPECT_EQ(platform::instantOf({2024, 3, 31, 2, 30, 0}), utc(2024, 3, 31, 2, 30));
    EXPECT_EQ(platform::instantOf({1970, 1, 1, 0, 0, 0}), 0);
    EXPECT_EQ(platform::localDateTimeOf(utc(2012, 2, 29, 12, 0)),
              (LocalDateTime{2012, 2, 29, 12, 0, 0}));
    const ScopedTimeZone berlin("Europe/Berlin");
    const LocalDateTime last{10000, 7, 1, 8, 0, 0};
    EXPECT_EQ(platform::localDateTimeOf(platform::instantOf(last)), last);
}

TEST(WallClockTest, ALeapSecondReadsAsTheSecondBeforeIt) {
    if (!std::filesystem::exists("/usr/share/zoneinfo/right/UTC")) {
        GTEST_SKIP() << "no zone that counts leap seconds";
    }
    // The leap second at the end of 2016 is the 27th since 1972: in a zone that counts them it
    // comes 26 seconds after the plain count of 2017-01-01.
    const std::time_t leap = utc(2017, 1, 1, 0, 0) + 26;
    const ScopedTimeZone zone("right/UTC");
    std::tm fields{};
    ASSERT_NE(localtime_r(&leap, &fields), nullptr);
    ASSERT_EQ(fields.tm_sec, 60);
    EXPECT_EQ(platform::localDateTimeOf(leap), (LocalDateTime{2016, 12, 31, 23, 59, 59}));
}

}  // namespace bravik
