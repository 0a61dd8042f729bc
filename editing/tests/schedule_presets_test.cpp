// schedule_presets_test.cpp - preset recognition, the pages' schedules and the selector texts.
#include "editing/schedule_presets.h"

#include <gtest/gtest.h>

#include "resources/bravikmc_resources.h"
#include "testsupport/schedule_text.h"

namespace bravik::editing {
namespace {

using testsupport::scheduleOf;

// A preset page needs exactly one minute and one hour, and the other restricted fields pick the
// page. Days of the month outrank days of the week, so days=1 daysOfWeek=1 opens Monthly, not
// Weekly. A month only fits a page together with one day and one year. A list or range in minutes
// or hours falls to Custom, whatever else the schedule holds.
TEST(PresetRecognitionTest, EachPatternOpensItsPage) {
    const struct {
        const char* schedule;
        Preset preset;
    } kCases[] = {
        {"minutes=30 hours=7", Preset::Daily},
        {"minutes=30 hours=7 daysOfWeek=1-5", Preset::Weekdays},
        {"minutes=0 hours=9 daysOfWeek=0,6", Preset::Weekends},
        {"minutes=0 hours=9 daysOfWeek=1,3", Preset::Weekly},
        {"minutes=0 hours=9 daysOfWeek=0", Preset::Weekly},
        {"minutes=0 hours=9 daysOfWeek=7", Preset::Weekly},
        {"minutes=0 hours=9 days=1,15", Preset::Monthly},
        {"minutes=0 hours=9 days=1", Preset::Monthly},
        {"minutes=0 hours=9 days=1 daysOfWeek=1", Preset::Monthly},
        {"minutes=0 hours=9 days=1-7 daysOfWeek=1,2", Preset::Monthly},
        {"minutes=0 hours=9 days=1,15 daysOfWeek=1", Preset::Monthly},
        {"minutes=0 hours=9 days=1 daysOfWeek=1-5", Preset::Monthly},
        {"minutes=0 hours=10 days=1 months=5 years=2009", Preset::Once},
        // Everything that is not one of these shapes is edited field by field.
        {"minutes=0 hours=9 days=1,15 months=1,6", Preset::Custom},
        {"minutes=0 hours=9 days=1 months=5", Preset::Custom},
        {"minutes=0 hours=10 days=1 months=5 years=2009-2010", Preset::Custom},
        {"minutes=0,30 hours=7", Preset::Custom},
        {"minutes=0,30 hours=7 daysOfWeek=1-5", Preset::Custom},
        {"minutes=0 hours=7-9", Preset::Custom},
        {"", Preset::Custom},
        {"minutes=0", Preset::Custom},
        {"hours=8", Preset::Custom},
        {"minutes=0 hours=8 months=3", Preset::Custom},
        {"minutes=0 hours=8 years=2012", Preset::Custom},
        {"minutes=0 hours=8 daysOfWeek=1 months=3", Preset::Custom},
        // 30 days has April: the date picker cannot show this date.
        {"minutes=0 hours=8 days=31 months=4 years=2011", Preset::Custom},
        // 2012 is a leap year, 2011 is not.
        {"minutes=0 hours=8 days=29 months=2 years=2012", Preset::Once},
        {"minutes=0 hours=8 days=29 months=2 years=2011", Preset::Custom},
    };
    for (const auto& c : kCases) {
        // The rows share one EXPECT line, so the trace is what tells which schedule failed.
        SCOPED_TRACE(c.schedule);
        EXPECT_EQ(recognisePreset(scheduleOf(c.schedule)), c.preset);
    }
}

// The check applies only when year, month and day each hold a single value. Minutes and hours play
// no part in it, as the rows without them show.
TEST(PresetRecognitionTest, ImpossibleDatesAreOnlyThoseOfOneYearMonthAndDay) {
    EXPECT_TRUE(namesImpossibleDate(scheduleOf("minutes=0 hours=8 days=31 months=4 years=2011")));
    // February has at most 29 days, so the 30th is impossible even in the leap year 2000.
    EXPECT_TRUE(namesImpossibleDate(scheduleOf("days=30 months=2 years=2000")));
    // 1900 is no leap year, 2000 is.
    EXPECT_TRUE(namesImpossibleDate(scheduleOf("days=29 months=2 years=1900")));
    EXPECT_FALSE(namesImpossibleDate(scheduleOf("days=29 months=2 years=2000")));
    EXPECT_FALSE(namesImpossibleDate(scheduleOf("days=31 months=4")));
    // Neither year has an April 31, yet two years make no single date, so the answer is still
    // false.
    EXPECT_FALSE(namesImpossibleDate(scheduleOf("days=31 months=4 years=2011-2012")));
    // The upper edge of the month lengths: December, the last month, does have a 31st day.
    EXPECT_FALSE(namesImpossibleDate(scheduleOf("days=31 months=12 years=2011")));
}

// Each picker takes the lowest value of every field on its own, whatever order the text lists them
// in. A field that is missing gives no value at all instead of a made-up default.
TEST(PresetPagesTest, PickersStartAtTheLowestTimeAndFirstDate) {
    // Both lists run from high to low: 15 is the lower minute and 9 the lower hour, so the picker
    // starts at 9:15.
    EXPECT_EQ(pickerTime(scheduleOf("minutes=45,15 hours=17,9")), (TimeOfDay{9, 15}));
    EXPECT_FALSE(pickerTime(scheduleOf("minutes=0")));
    EXPECT_FALSE(pickerTime(scheduleOf("hours=8")));
    EXPECT_EQ(pickerDate(scheduleOf("days=1 months=5 years=2009")), (CalendarDate{2009, 5, 1}));
    // 2012 comes from the start of the range 2012-2013, although 2015 is written first. The lower
    // month is 6 and the lower day 3, which gives June 3, 2012.
    EXPECT_EQ(pickerDate(scheduleOf("days=20,3 months=12,6 years=2015,2012-2013")),
              (CalendarDate{2012, 6, 3}));
    // Day and month without a year are not enough for a date picker.
    EXPECT_FALSE(pickerDate(scheduleOf("days=1 months=5")));
}

// The setters must build the same value that parsing the attributes yields. Otherwise a page left
// untouched would look like an edit when schedules are compared for equality.
TEST(PresetPagesTest, TimeAndDateMakeTheScheduleTheDocumentWouldHold) {
    taskdoc::Schedule schedule;
    setTime(schedule, {10, 0});
    // Setting the date has to leave the time alone, since the comparison below expects both.
    setDate(schedule, {2009, 5, 1});
    EXPECT_EQ(schedule, scheduleOf("minutes=0 hours=10 days=1 months=5 years=2009"));
    EXPECT_EQ(recognisePreset(schedule), Preset::Once);

    // The highest time of the day, with no date set: days, months and years must stay
    // unrestricted.
    taskdoc::Schedule late;
    setTime(late, {23, 59});
    EXPECT_EQ(late, scheduleOf("minutes=59 hours=23"));
}

// Schedule masks keep Sunday in bit 0 and Saturday in bit 6. Monday-first masks move each day from
// Monday on down one bit and put Sunday in bit 6. For the weekend, Saturday goes from 0x40 to 0x20
// and Sunday from 0x01 to 0x40, together 0x60.
TEST(PresetPagesTest, DaysOfWeekConvertBetweenSundayAndMondayFirst) {
    const struct {
        std::uint32_t schedule;
        std::uint64_t mondayFirst;
    } kCases[] = {
        {0x01, 0x40},  // Sunday is the last day of a Monday-first week
        {0x02, 0x01},  // Monday
        {kWeekdaysMask, 0x1F}, {kWeekendsMask, 0x60}, {taskdoc::kAllDaysOfWeek, 0x7F},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.schedule);
        EXPECT_EQ(mondayFirstMask(c.schedule), c.mondayFirst);
        // The way back must undo the way there, or opening and storing a weekly schedule would
        // shift its days.
        EXPECT_EQ(scheduleDaysMask(c.mondayFirst), c.schedule);
    }
}

// The seconds go together with the separator in front of them, whether they are written s or ss,
// with a colon or a dot. What follows stays: "h:mm:ss AP" loses ":ss" and keeps " AP". A format
// without seconds comes back unchanged.
TEST(PresetPagesTest, TimeFormatLosesItsSecondsField) {
    const struct {
        const char* format;
        const char* expected;
    } kCases[] = {
        {"h:mm:ss AP", "h:mm AP"},       {"HH:mm:ss", "HH:mm"},  {"H.mm.s", "H.mm"},
        {"hh:mm:ss AP t", "hh:mm AP t"}, {"h:mm AP", "h:mm AP"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(timeFormatWithoutSeconds(c.format), c.expected);
    }
}

// The locale decides an item's text and its row, but not its value. Code that reads a selection
// must therefore use the value and not the row index.
TEST(ValueSelectorTest, ItemsFollowTheLocale) {
    const auto minutes = valueItems(ValueKind::Minutes, "en_US");
    // The size is asserted, not just expected, because indexing a shorter list would be undefined
    // behaviour.
    ASSERT_EQ(minutes.size(), 60u);
    EXPECT_EQ(minutes[59].text, "59");
    const auto hours = valueItems(ValueKind::Hours, "en_US");
    ASSERT_EQ(hours.size(), 24u);
    EXPECT_EQ(hours[13].text, "1 PM");
    EXPECT_EQ(hours[13].value, 13u);

    // The US week starts on Sunday, the German one on Monday; values are Monday-first.
    const auto us = valueItems(ValueKind::DaysOfWeek, "en_US");
    ASSERT_EQ(us.size(), 7u);
    EXPECT_EQ(us[0].text, "Sunday");
    // Sunday is the top row here but carries value 6, its bit in a Monday-first mask. Monday in
    // row 1 carries 0.
    EXPECT_EQ(us[0].value, 6u);
    EXPECT_EQ(us[1].value, 0u);
    const auto de = valueItems(ValueKind::DaysOfWeek, "de_DE");
    EXPECT_EQ(de[0].text, "Montag");
    // Monday keeps value 0 although it has moved from row 1 to row 0.
    EXPECT_EQ(de[0].value, 0u);
    EXPECT_EQ(de[6].text, "Sonntag");

    const auto months = valueItems(ValueKind::Months, "en_US");
    ASSERT_EQ(months.size(), 12u);
    EXPECT_EQ(months[0].text, "January");
    // Months and days of the month count from 1, so row 0 holds value 1 and the last day is 31.
    EXPECT_EQ(months[0].value, 1u);
    EXPECT_EQ(valueItems(ValueKind::Days, "en_US").back().value, 31u);
}

// Minutes and hours start at bit 0, while days and months leave bit 0 unused, so 0x0E is January
// to March. Hours 0x1F00 sets bits 8 to 12, hence "8 AM-12 PM". Days of the week come in the
// schedule's Sunday-first order here, unlike the item values: 0x43 sets bits 0, 1 and 6 for
// Sunday, Monday and Saturday.
TEST(ValueSelectorTest, LabelsNameEveryOrTheValues) {
    // The module stays in scope for the whole loop because each label is built with its strings.
    resources::ScopedResourceModule strings(resources::bravikmcResources());
    const DescriptionLocales locales{"en_US", "en_US"};
    const struct {
        ValueKind kind;
        // Sixty minutes need sixty bits, so 32 bits would not hold the mask.
        std::uint64_t mask;
        const char* text;
    } kCases[] = {
        {ValueKind::Minutes, taskdoc::kAllMinutes, "every minute"},
        {ValueKind::Minutes, 0x1 | (std::uint64_t{1} << 30), "0 and 30"},
        {ValueKind::Hours, taskdoc::kAllHours, "every hour"},
        {ValueKind::Hours, 0x1F00, "8 AM-12 PM"},
        {ValueKind::DaysOfWeek, taskdoc::kAllDaysOfWeek, "every day"},
        {ValueKind::DaysOfWeek, kWeekdaysMask, "on weekdays"},
        {ValueKind::DaysOfWeek, kWeekendsMask, "at weekends"},
        {ValueKind::DaysOfWeek, 0x43, "Sun,Mon,Sat"},
        {ValueKind::Days, taskdoc::kAllDays, "every day"},
        {ValueKind::Days, 0x2 | (1u << 15), "1 and 15"},
        {ValueKind::Months, taskdoc::kAllMonths, "every month"},
        {ValueKind::Months, 0x0E, "Jan-Mar"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(valueSelectorText(c.kind, c.mask, strings.module(), locales), c.text);
    }
}

// The text comes out in ascending order with ranges kept together, although the schedule lists
// 2012 first. Parsing that text must give equal ranges, or the years would change just by being
// shown and read again.
TEST(ValueSelectorTest, YearsTextReadsBack) {
    const taskdoc::Schedule schedule = scheduleOf("years=2012,2008-2010");
    const std::string text = yearsText(schedule.years());
    EXPECT_EQ(text, "2008-2010,2012");
    taskdoc::YearRanges back;
    taskdoc::parseYears(text, back);
    EXPECT_EQ(back, schedule.years());
}

}  // namespace
}  // namespace bravik::editing
