// local_date_time_test.cpp - local calendar fields: validity, text form, and the instant they
// stand for around daylight-saving changes.
#include "platform/local_date_time.h"

#include <gtest/gtest.h>

#include <ctime>

#include "testsupport/temp_home.h"

namespace bravik {

using platform::LocalDateTime;

namespace {

// The time zone for one scope; tzset() makes the C library read it, and read the restored one
// again at the end (members end in reverse order: the variable first).
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : m_variable("TZ", zone) { tzset(); }

private:
    struct ReadAgain {
        ~ReadAgain() { tzset(); }
    } m_readAgain;
    testsupport::ScopedEnvironment m_variable;
};

// Seconds since the epoch of a UTC calendar time.
std::time_t utc(int year, int month, int day, int hour, int minute, int second = 0) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return timegm(&fields);
}

}  // namespace

TEST(LocalDateTimeTest, TextRoundTripsAndRefusesOtherForms) {
    const LocalDateTime time{2009, 3, 2, 7, 30, 5};
    EXPECT_EQ(platform::formatLocalDateTime(time), "2009-03-02T07:30:05");
    EXPECT_EQ(platform::parseLocalDateTime("2009-03-02T07:30:05"), time);
    EXPECT_EQ(platform::parseLocalDateTime("0001-01-01T00:00:00"), (LocalDateTime{1, 1, 1}));
    EXPECT_EQ(platform::parseLocalDateTime("2012-02-29T23:59:59"),
              (LocalDateTime{2012, 2, 29, 23, 59, 59}));  // 2012 is a leap year

    for (const char* text : {"", "2009-03-02", "2009-03-02T07:30", "2009-03-02 07:30:05",
                             "2009-3-02T07:30:05", "2009-03-02T07:30:05Z", "+009-03-02T07:30:05",
                             "2009-13-02T07:30:05", "2009-00-02T07:30:05", "2011-02-29T00:00:00",
                             "2009-04-31T00:00:00", "2009-03-02T24:00:00", "2009-03-02T07:60:00",
                             "2009-03-02T07:30:60", "0000-01-01T00:00:00"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(platform::parseLocalDateTime(text), std::nullopt);
    }
}

TEST(LocalDateTimeTest, FieldsCompareInCalendarOrder) {
    EXPECT_LT((LocalDateTime{2009, 12, 31, 23, 59, 59}), (LocalDateTime{2010, 1, 1, 0, 0, 0}));
    EXPECT_LT((LocalDateTime{2010, 1, 1, 0, 0, 0}), (LocalDateTime{2010, 1, 1, 0, 0, 1}));
    EXPECT_EQ((LocalDateTime{2010, 1, 1, 0, 0, 1}), (LocalDateTime{2010, 1, 1, 0, 0, 1}));
}

TEST(LocalDateTimeTest, InstantsAroundDaylightSavingChanges) {
    const ScopedTimeZone zone("Europe/Berlin");
    // Berlin: on 2024-03-31 the clocks go from 02:00 CET (UTC+1) to 03:00 CEST (UTC+2); on
    // 2024-10-27 from 03:00 CEST back to 02:00 CET, so 02:00-02:59 happens twice.
    const struct {
        const char* name;
        LocalDateTime local;
        std::time_t instant;
    } kCases[] = {
        {"winter", {2024, 1, 15, 7, 30, 0}, utc(2024, 1, 15, 6, 30)},
        {"summer", {2024, 7, 15, 7, 30, 0}, utc(2024, 7, 15, 5, 30)},
        {"just before the gap", {2024, 3, 31, 1, 59, 59}, utc(2024, 3, 31, 0, 59, 59)},
        {"start of the gap", {2024, 3, 31, 2, 0, 0}, utc(2024, 3, 31, 1, 0)},
        {"inside the gap", {2024, 3, 31, 2, 30, 0}, utc(2024, 3, 31, 1, 0)},
        {"end of the gap", {2024, 3, 31, 2, 59, 59}, utc(2024, 3, 31, 1, 0)},
        {"after the gap", {2024, 3, 31, 3, 0, 0}, utc(2024, 3, 31, 1, 0)},
        {"before the repeated hour", {2024, 10, 27, 1, 59, 0}, utc(2024, 10, 26, 23, 59)},
        {"start of the repeated hour", {2024, 10, 27, 2, 0, 0}, utc(2024, 10, 27, 0, 0)},
        {"inside the repeated hour", {2024, 10, 27, 2, 30, 0}, utc(2024, 10, 27, 0, 30)},
        {"after the repeated hour", {2024, 10, 27, 3, 0, 0}, utc(2024, 10, 27, 2, 0)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::instantOf(c.local), c.instant);
    }
    EXPECT_EQ(platform::localDateTimeOf(utc(2024, 10, 27, 1, 30)),
              (LocalDateTime{2024, 10, 27, 2, 30, 0}))
        << "the second instance of the repeated hour";
}

TEST(LocalDateTimeTest, InstantsWithoutDaylightSaving) {
    const ScopedTimeZone zone("UTC");
    EXPECT_EQ(platform::instantOf({2024, 3, 31, 2, 30, 0}), utc(2024, 3, 31, 2, 30));
    EXPECT_EQ(platform::instantOf({1970, 1, 1, 0, 0, 0}), 0);
    EXPECT_EQ(platform::localDateTimeOf(utc(2012, 2, 29, 12, 0)),
              (LocalDateTime{2012, 2, 29, 12, 0, 0}));
}

}  // namespace bravik
