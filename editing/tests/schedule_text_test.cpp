// schedule_text_test.cpp - schedules as bravikctl writes them, read and printed back, and the
// words of the values that are refused.
#include "editing/schedule_text.h"

#include <gtest/gtest.h>

#include "taskdoc/schedule_fields.h"

namespace bravik::editing {
namespace {

// Printing normalises the text: fields come in a fixed order, extra spaces go, and list values are
// sorted. Sunday written as 7 prints as 0, because both numbers mean the same day.
TEST(ScheduleTextTest, ReadsAndPrintsBackInDocumentOrder) {
    const struct {
        const char* text;
        const char* printed;
    } kCases[] = {
        {"", ""},
        {"minutes=0 hours=7 daysOfWeek=1-5", "minutes=0 hours=7 daysOfWeek=1-5"},
        {"  years=2027  minutes=30 ", "minutes=30 years=2027"},
        {"daysOfWeek=7", "daysOfWeek=0"},
        {"months=12,1 days=31", "days=31 months=1,12"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(scheduleAttributesText(parseScheduleText(c.text)), c.printed);
    }
}

// Parsing throws and formatErrorText words the exception, so each row covers both halves. In the
// last row minutes=5 is valid, and the error must name hours, the field that failed.
TEST(ScheduleTextTest, EachRefusalNamesTheFieldTheValueAndWhatItTakes) {
    const struct {
        const char* text;
        const char* error;
    } kCases[] = {
        {"minutes=60", "invalid minutes '60': 0 to 59"},
        {"hours=24", "invalid hours '24': 0 to 23"},
        {"hours=1-", "invalid hours '1-': 0 to 23"},
        {"daysOfWeek=8", "invalid daysOfWeek '8': 0 to 7, Sunday 0 or 7 but not both"},
        {"days=0", "invalid days '0': 1 to 31"},
        {"months=13", "invalid months '13': 1 to 12"},
        {"years=65536", "invalid years '65536': 0 to 65535"},
        {"minutes=5 hours=x", "invalid hours 'x': 0 to 23"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        try {
            parseScheduleText(c.text);
            // Without this, a bad value that is accepted would throw nothing and the row would
            // pass unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const taskdoc::Task::InvalidFormatException& error) {
            EXPECT_EQ(formatErrorText(error), c.error);
        }
    }
    // An unknown field and a word without '=' have no known field whose range could be named, so
    // they raise a different exception from a bad value.
    EXPECT_THROW(parseScheduleText("seconds=1"), BadScheduleWord);
    EXPECT_THROW(parseScheduleText("minutes"), BadScheduleWord);
    // A document's error without a known value still names the field.
    EXPECT_EQ(formatErrorText(taskdoc::Task::InvalidFormatException(taskdoc::Task::kBadMinutes)),
              "invalid minutes: 0 to 59");
}

}  // namespace
}  // namespace bravik::editing
