// local_date_time_test.cpp - local calendar fields: validity and text form.
#include "platform/local_date_time.h"

#include <gtest/gtest.h>

namespace bravik {

using platform::LocalDateTime;

// Checks that calendar fields and their fixed text form convert both ways without loss, and that
// other text is refused with an empty result instead of a fault. Formatting and parsing are tried
// on the same values, including the first and last years accepted, 1 and 10000.
TEST(LocalDateTimeTest, TextRoundTripsAndRefusesOtherForms) {
    const LocalDateTime time{2009, 3, 2, 7, 30, 5};
    EXPECT_EQ(platform::formatLocalDateTime(time), "2009-03-02T07:30:05");
    EXPECT_EQ(platform::parseLocalDateTime("2009-03-02T07:30:05"), time);
    EXPECT_EQ(platform::parseLocalDateTime("0001-01-01T00:00:00"), (LocalDateTime{1, 1, 1}));
    EXPECT_EQ(platform::parseLocalDateTime("2012-02-29T23:59:59"),
              (LocalDateTime{2012, 2, 29, 23, 59, 59}));  // 2012 is a leap year
    // The scheduler's calendar ends with the year 10000, and its times are written in full.
    const LocalDateTime last{10000, 12, 31, 23, 59, 0};
    EXPECT_EQ(platform::formatLocalDateTime(last), "10000-12-31T23:59:00");
    EXPECT_EQ(platform::parseLocalDateTime("10000-12-31T23:59:00"), last);
    EXPECT_TRUE(platform::isValid(last));
    EXPECT_FALSE(platform::isValid({10001, 1, 1, 0, 0, 0}));

    // Each text breaks one rule: a missing part, a wrong separator, missing padding, a sign, a
    // zone suffix, or a field out of range. 2011 is no leap year, so its 29 February fails, and
    // "02009" fails because a fifth digit is accepted for the year 10000 but not as padding.
    for (const char* text : {"", "2009-03-02", "2009-03-02T07:30", "2009-03-02 07:30:05",
                             "2009-3-02T07:30:05", "2009-03-02T07:30:05Z", "+009-03-02T07:30:05",
                             "2009-13-02T07:30:05", "2009-00-02T07:30:05", "2011-02-29T00:00:00",
                             "2009-04-31T00:00:00", "2009-03-02T24:00:00", "2009-03-02T07:60:00",
                             "2009-03-02T07:30:60", "0000-01-01T00:00:00", "10001-01-01T00:00:00",
                             "02009-03-02T07:30:05", "x2009-03-02T07:30:05"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(platform::parseLocalDateTime(text), std::nullopt);
    }
}

// Earlier fields outweigh later ones: the last second of 2009 sorts before the first of 2010
// although its other fields are larger.
TEST(LocalDateTimeTest, FieldsCompareInCalendarOrder) {
    EXPECT_LT((LocalDateTime{2009, 12, 31, 23, 59, 59}), (LocalDateTime{2010, 1, 1, 0, 0, 0}));
    EXPECT_LT((LocalDateTime{2010, 1, 1, 0, 0, 0}), (LocalDateTime{2010, 1, 1, 0, 0, 1}));
    EXPECT_EQ((LocalDateTime{2010, 1, 1, 0, 0, 1}), (LocalDateTime{2010, 1, 1, 0, 0, 1}));
}

}  // namespace bravik
