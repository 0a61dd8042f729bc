// schedule_description_test.cpp - the sentences of schedules in the console's own strings.
#include "editing/schedule_description.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "common/faults.h"
#include "resources/bravikmc_resources.h"
#include "testsupport/fault_code.h"
#include "testsupport/schedule_text.h"

namespace bravik::editing {
namespace {

using testsupport::makeSchedule;
using testsupport::traceOf;
using Fields = testsupport::ScheduleText;

class ScheduleDescriptionTest : public testing::Test {
protected:
    // With the locales of the fixture's describer, which all tests of the table share, as a list
    // shares one for all its lines.
    std::string describe(const Fields& fields) const {
        return m_describer.describe(makeSchedule(fields));
    }
    // Other locales go through describeSchedule, because the fixture's describer is tied to
    // kUnitedStates.
    std::string describe(const Fields& fields, const DescriptionLocales& locales) const {
        return describeSchedule(makeSchedule(fields), m_strings, locales);
    }

    // Short date M/d/yyyy; the week starts on Sunday.
    static inline const DescriptionLocales kUnitedStates{"en_US", "en_US"};

    // Declared before the describer, which is constructed from it. No satellite is loaded, so the
    // sentences stay English whatever the locales are.
    const resources::ResourceModule m_strings{resources::bravikmcResources(), "",
                                              resources::SatelliteTag::LanguageIdHex};
    const ScheduleDescriber m_describer{m_strings, kUnitedStates};
};

// A field left out of a case matches everything, so {} is "every minute". Which fields are
// restricted selects the sentence, and how many values they have can change it: one day, one month
// and one year make a date such as 12/25/2010, but a second value in one of the three turns it
// into the labelled form "days: ... months: ... years: ...".
TEST_F(ScheduleDescriptionTest, WordsEachCombinationOfFieldKinds) {
    // Three or more values in a row are joined, so days 1,2,3,10 become "1-3 and 10", while months
    // 2,3 stay "Feb,Mar". Years given as 2009-2010 come out as "2009,2010", but the list 2010,2011
    // as "2010 and 2011". In the weekday field both 0 and 7 are Sunday, so "0,6" and "6,7" are
    // both weekends, and "0-6" restricts nothing and adds no words.
    const struct {
        Fields fields;
        const char* description;
    } kCases[] = {
        // Time part: every minute, minutes of every hour, every minute of hours, a time of day,
        // and the other combinations of minutes and hours.
        {{}, "every minute"},
        {{.minutes = "5"}, "every hour at 5 minutes passed the hour"},
        {{.minutes = "0,15,30,45"}, "every hour at 0,15,30 and 45 minutes passed the hour"},
        {{.hours = "8"}, "every minutes at 8 AM"},
        {{.hours = "9-12"}, "every minutes at 9 AM-12 PM"},
        {{.minutes = "0", .hours = "8"}, "8:00 AM"},
        {{.minutes = "45", .hours = "23"}, "11:45 PM"},
        {{.minutes = "0,30", .hours = "8"}, "minutes: 0 and 30 hours: 8 AM"},
        {{.minutes = "0", .hours = "8,9"}, "minutes: 0 hours: 8 AM,9 AM"},
        {{.minutes = "0,30", .hours = "9-17"}, "minutes: 0 and 30 hours: 9 AM-5 PM"},
        // Date part, by which of days, months and years are restricted.
        {{.minutes = "0", .hours = "8", .days = "1"}, "8:00 AM on the 1 of every month"},
        {{.minutes = "0", .hours = "8", .days = "1,2,3,10"},
         "8:00 AM on the 1-3 and 10 of every month"},
        {{.minutes = "0", .hours = "8", .months = "1-3"}, "8:00 AM every day in Jan-Mar"},
        {{.months = "1,2,3,6"}, "every minute every day in Jan-Mar and Jun"},
        {{.minutes = "0", .hours = "8", .days = "15", .months = "2,3"},
         "8:00 AM on the 15 of Feb,Mar"},
        {{.days = "1", .months = "5"}, "every minute on the 1 of May"},
        {{.years = "2010"}, "every minute every day during the 2010"},
        {{.years = "2009-2010"}, "every minute every day during the 2009,2010"},
        {{.years = "2008,2010-2012"}, "every minute every day during the 2008 and 2010-2012"},
        {{.days = "1,15", .years = "2010,2011"},
         "every minute on the 1 and 15 of every month during the 2010 and 2011"},
        {{.days = "1", .years = "2010"}, "every minute on the 1 of every month during the 2010"},
        {{.months = "12", .years = "2010"}, "every minute every day in Dec during the 2010"},
        {{.months = "6-8", .years = "2010-2012"},
         "every minute every day in Jun-Aug during the 2010-2012"},
        {{.minutes = "0", .hours = "8", .days = "25", .months = "12", .years = "2010"},
         "8:00 AM 12/25/2010"},
        // 2012 is a leap year.
        {{.days = "29", .months = "2", .years = "2012"}, "every minute 2/29/2012"},
        {{.days = "1-3", .months = "1", .years = "2010"},
         "every minute days: 1-3 months: Jan years: 2010"},
        {{.days = "25", .months = "12", .years = "2010,2011"},
         "every minute days: 25 months: Dec years: 2010 and 2011"},
        {{.days = "25", .months = "11,12", .years = "2010"},
         "every minute days: 25 months: Nov,Dec years: 2010"},
        // Weekday part, also next to a date part.
        {{.minutes = "0", .hours = "8", .daysOfWeek = "1-5"}, "8:00 AM on weekdays"},
        {{.minutes = "0", .hours = "8", .daysOfWeek = "0,6"}, "8:00 AM at weekends"},
        {{.minutes = "0", .hours = "8", .daysOfWeek = "6,7"}, "8:00 AM at weekends"},
        {{.minutes = "0", .hours = "8", .daysOfWeek = "1,3,5"}, "8:00 AM Mon,Wed,Fri"},
        {{.minutes = "0", .hours = "8", .daysOfWeek = "0,1"}, "8:00 AM Sun,Mon"},
        {{.minutes = "0", .hours = "8", .daysOfWeek = "0-6"}, "8:00 AM"},
        {{.daysOfWeek = "1-6"}, "every minute Mon,Tue,Wed,Thu,Fri,Sat"},
        {{.daysOfWeek = "1", .days = "1"}, "every minute on the 1 of every month Mon"},
        {{.minutes = "30", .hours = "7", .daysOfWeek = "1-5", .months = "1-6,9-12"},
         "7:30 AM every day in Jan-Jun and Sep-Dec on weekdays"},
    };
    for (const auto& c : kCases) {
        // Names the fields of the case, since the description alone would not show which schedule
        // failed.
        SCOPED_TRACE(traceOf(c.fields));
        EXPECT_EQ(describe(c.fields), c.description);
    }
}

TEST_F(ScheduleDescriptionTest, ListsWeekdaysFromTheFirstDayOfTheInterfaceLocalesWeek) {
    // en_GB starts the week on Monday and writes the time as 08:00.
    const DescriptionLocales britain{"en_GB", "en_GB"};
    // The field says 0,1, Sunday first, but the list is sorted by the locale's week and ends with
    // Sunday.
    EXPECT_EQ(describe({.minutes = "0", .hours = "8", .daysOfWeek = "0,1"}, britain),
              "08:00 Mon,Sun");
    EXPECT_EQ(describe({.daysOfWeek = "0,1,6"}, britain), "every minute Mon,Sat,Sun");
    // The same field with the fixture's locales starts with Sunday, so the order comes from the
    // locale and not from the field.
    EXPECT_EQ(describe({.daysOfWeek = "0,1,6"}), "every minute Sun,Mon,Sat");
    // The order follows the interface locale, the time of day the user's.
    const DescriptionLocales germanInterface{"de_DE", "en_US"};
    // The German interface gives the names of the days and puts Monday first, while the time keeps
    // the 8:00 AM of en_US.
    EXPECT_EQ(describe({.minutes = "0", .hours = "8", .daysOfWeek = "0,1"}, germanInterface),
              "8:00 AM Mo.,So.");
}

TEST_F(ScheduleDescriptionTest, NamesHoursAndMonthsInTheInterfaceLocaleAndDatesInTheUsers) {
    // The interface locale is given first, the user's second.
    const DescriptionLocales mixed{"de_DE", "en_US"};
    // Hours in a list are named like months, in the interface locale ("08 Uhr"), although a single
    // time of day follows the user's. The words around them stay English because they come from
    // m_strings.
    EXPECT_EQ(describe({.minutes = "0", .hours = "8,9", .months = "3"}, mixed),
              "minutes: 0 hours: 08 Uhr,09 Uhr every day in März");
    // With the locales swapped, both the time and the date are German, since a single date and a
    // time of day follow the user's locale.
    EXPECT_EQ(
        describe({.minutes = "0", .hours = "8", .days = "25", .months = "12", .years = "2010"},
                 {"en_US", "de_DE"}),
        "08:00 25.12.2010");
}

TEST_F(ScheduleDescriptionTest, ASingleDateThatDoesNotExistIsWrittenAsGivenAndNeverOccurs) {
    // The date is still written in the user's order of month, day and year, although February has
    // no day 31.
    EXPECT_EQ(
        describe({.minutes = "0", .hours = "8", .days = "31", .months = "2", .years = "2027"}),
        "8:00 AM on 2/31/2027, a date that never occurs");
    // 2011 is not a leap year; the same day in 2012 is an ordinary date in the table above.
    EXPECT_EQ(describe({.days = "29", .months = "2", .years = "2011"}),
              "every minute on 2/29/2011, a date that never occurs");
    // A module of its own, not the fixture's const one, because loading a satellite changes it.
    resources::ResourceModule german{resources::bravikmcResources(), BRAVIKMC_MODULE_PATH,
                                     resources::SatelliteTag::LanguageIdHex};
    // 0x0407 is the language id of German. Without the satellite the English sentence would come
    // back, and the comparison below would tell nothing about the German one.
    ASSERT_TRUE(german.loadSatellite(0x0407));
    // The "am" here is the German word for "on" from the satellite's pattern, not a mark of the
    // morning: the time is 08:00 in de_DE.
    EXPECT_EQ(describeSchedule(
                  makeSchedule(
                      {.minutes = "0", .hours = "8", .days = "31", .months = "4", .years = "2011"}),
                  german, {"de_DE", "de_DE"}),
              "08:00 am 31.4.2011, einem Datum, das es nie gibt");
}

// Needs neither strings nor locales, so it does without the fixture.
TEST(NeverOccursTest, OnlyAScheduleWithNoMatchingMinuteAtAllNeverOccurs) {
    struct Case {
        Fields fields;
        bool never;
    };
    // February 30 is impossible in every year, so it never occurs even with the year left open.
    // Day and weekday must both match: December 15, 2026 is a Tuesday, so weekday 1 (Monday) rules
    // it out and weekday 2 does not. 2000 was a leap year, and a date in the past still counts as
    // occurring.
    const Case kCases[] = {
        {{.days = "31", .months = "4", .years = "2011"}, true},
        {{.days = "30", .months = "2"}, true},
        // 15 December 2026 is a Tuesday.
        {{.daysOfWeek = "1", .days = "15", .months = "12", .years = "2026"}, true},
        {{.daysOfWeek = "2", .days = "15", .months = "12", .years = "2026"}, false},
        // In the past, but it did occur.
        {{.days = "29", .months = "2", .years = "2000"}, false},
        {{.minutes = "0"}, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(traceOf(c.fields));
        EXPECT_EQ(neverOccurs(makeSchedule(c.fields)), c.never);
    }
}

TEST_F(ScheduleDescriptionTest, FailsForAPatternThatDoesNotFitItsInserts) {
    // A satellite's pattern names a second insert where there is one.
    constexpr std::string_view kStrings =
        R"(<resources><string id="201">every hour at %2</string></resources>)";
    // The module holds string 201 alone, the pattern for a schedule that restricts only its
    // minutes, so the schedule below has to use it.
    const resources::ResourceModule strings({kStrings, {}}, "",
                                            resources::SatelliteTag::LanguageIdHex);
    // The pattern asks for a second insert but gets one. The mismatch must come out as EINVAL and
    // not as a sentence with a hole in it.
    EXPECT_EQ(testsupport::faultCodeOf([&] {
                  describeSchedule(makeSchedule({.minutes = "0"}), strings, kUnitedStates);
              }),
              faults::codeFromSystemError(EINVAL));
}

}  // namespace
}  // namespace bravik::editing
