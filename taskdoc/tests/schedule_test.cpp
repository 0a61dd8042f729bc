// schedule_test.cpp - schedule fields: parsing, validation, printing and kinds.
#include "taskdoc/schedule.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace bravik::taskdoc {

// Readable failure output; gtest finds these by argument-dependent lookup.
static void PrintTo(const YearRange& range, std::ostream* os) {
    *os << range.lo << "-" << range.hi;
}

// The mask fields share one lambda: the narrower masks widen to 64 bits on the way in, and
// formatValueSet turns them into document text. Years are a list of ranges rather than a mask, so
// they go through formatYears.
static void PrintTo(const Schedule& s, std::ostream* os) {
    const auto text = [](std::uint64_t mask) {
        return formatValueSet(mask, kDocumentSeparators, printNumber);
    };
    *os << "{minutes " << text(s.minutes()) << ", hours " << text(s.hours()) << ", daysOfWeek "
        << text(s.daysOfWeek()) << ", days " << text(s.days()) << ", months " << text(s.months())
        << ", years " << formatYears(s.years(), kDocumentSeparators, printNumber) << "}";
}

namespace {

// Lets a table row name a field, so that one loop can drive setters that differ in name and mask
// width. Years is the odd one out: it can be set from text but has no mask, and setMask and maskOf
// fail the test when given it.
enum class Field { Minutes, Hours, DaysOfWeek, Days, Months, Years };

const char* fieldName(Field field) {
    switch (field) {
        case Field::Minutes:
            return "minutes";
        case Field::Hours:
            return "hours";
        case Field::DaysOfWeek:
            return "daysOfWeek";
        case Field::Days:
            return "days";
        case Field::Months:
            return "months";
        case Field::Years:
            return "years";
    }
    // Reached only for a value outside the enumerators; without it such a value would run off the
    // end of a function that must return something.
    return "?";
}

// Each case returns the setter's void result, so no case falls into the next. An exception from a
// setter passes straight through, which is what codeThrownBy relies on to see the field's code.
void setText(Schedule& schedule, Field field, std::string_view text) {
    switch (field) {
        case Field::Minutes:
            return schedule.setMinutes(text);
        case Field::Hours:
            return schedule.setHours(text);
        case Field::DaysOfWeek:
            return schedule.setDaysOfWeek(text);
        case Field::Days:
            return schedule.setDays(text);
        case Field::Months:
            return schedule.setMonths(text);
        case Field::Years:
            return schedule.setYears(text);
    }
}

// For the 32-bit fields the mask is truncated, as an editor holding a 32-bit mask would pass it.
void setMask(Schedule& schedule, Field field, std::uint64_t mask) {
    // Bits 32 and up are lost here, so a row meant to test a refusal in a 32-bit field must use a
    // lower bit: hour 24 is bit 24 and survives the cast. Minutes get the uncut mask, because
    // minute 59 is bit 59.
    const auto mask32 = static_cast<std::uint32_t>(mask);
    switch (field) {
        case Field::Minutes:
            return schedule.setMinutes(mask);
        case Field::Hours:
            return schedule.setHours(mask32);
        case Field::DaysOfWeek:
            return schedule.setDaysOfWeek(mask32);
        case Field::Days:
            return schedule.setDays(mask32);
        case Field::Months:
            return schedule.setMonths(mask32);
        case Field::Years:
            // FAIL() returns from the function, which works here because setMask returns void.
            // maskOf returns a value, so it has to record the failure with ADD_FAILURE() and then
            // return a dummy 0.
            FAIL() << "years have no mask";
    }
}

// Widens the 32-bit fields to 64 bits, so that the tables can hold one mask type for all fields.
std::uint64_t maskOf(const Schedule& schedule, Field field) {
    switch (field) {
        case Field::Minutes:
            return schedule.minutes();
        case Field::Hours:
            return schedule.hours();
        case Field::DaysOfWeek:
            return schedule.daysOfWeek();
        case Field::Days:
            return schedule.days();
        case Field::Months:
            return schedule.months();
        case Field::Years:
            break;
    }
    ADD_FAILURE() << "years have no mask";
    return 0;
}

// Value v becomes bit v, so {0, 30} gives 0x40000001. Values must stay below 64, because a wider
// shift is undefined.
std::uint64_t bits(std::initializer_list<unsigned> values) {
    std::uint64_t mask = 0;
    for (unsigned v : values) {
        // The one must be 64 bits wide before the shift; a plain int could not reach bit 59 for
        // the minutes.
        mask |= std::uint64_t{1} << v;
    }
    return mask;
}

// Both ends are included: bitRange(1, 5) sets bits 1 to 5, which is 0x3E. The ends must be given
// in ascending order, since lo above hi yields 0, whereas the parser under test also takes a
// reversed range such as "17-8".
std::uint64_t bitRange(unsigned lo, unsigned hi) {
    std::uint64_t mask = 0;
    for (unsigned v = lo; v <= hi; ++v) {
        mask |= std::uint64_t{1} << v;
    }
    return mask;
}

// parseYears adds to the list it is given, so starting from an empty list yields just the years of
// the text. A format exception is left to the caller.
YearRanges yearsOf(std::string_view text) {
    YearRanges years;
    parseYears(text, years);
    return years;
}

std::string documentText(const YearRanges& years) {
    return formatYears(years, kDocumentSeparators, printNumber);
}

// The code an action throws, or nothing when it succeeds.
template <typename Action>
std::optional<int> codeThrownBy(Action action) {
    // Only the format exception is turned into a code; any other type escapes and fails the test.
    // The result is optional because 0 is a real code, thrown by parseValueList, and must not be
    // mistaken for success.
    try {
        action();
    } catch (const Task::InvalidFormatException& e) {
        return e.code();
    }
    return std::nullopt;
}

}  // namespace

// Checks the stored mask first and the canonical text second, since the two may differ from the
// input in form. Blank text means all values of the field. Day 7 is another name for day 0, so
// "1-7" sets bits 1 to 6 and bit 0, the whole week. A run of three or more values prints with a
// dash, while a run of two prints as a list: "4-5" comes back as "4,5".
TEST(ScheduleFieldTest, ParsesAndPrintsBack) {
    const struct {
        Field field;
        const char* text;
        std::uint64_t mask;
        const char* printed;
    } kCases[] = {
        {Field::Minutes, "0,30", bits({0, 30}), "0,30"},
        {Field::Minutes, "0,15,30,45", bits({0, 15, 30, 45}), "0,15,30,45"},
        {Field::Minutes, "59-0", kAllMinutes, "0-59"},
        {Field::Minutes, " 5 - 7 , 9", bits({5, 6, 7, 9}), "5-7,9"},
        {Field::Minutes, "", kAllMinutes, "0-59"},
        {Field::Hours, "17-8", bitRange(8, 17), "8-17"},
        {Field::Hours, "0-0", bits({0}), "0"},
        {Field::Hours, "4-5", bits({4, 5}), "4,5"},
        {Field::Hours, " \t5", bits({5}), "5"},
        {Field::DaysOfWeek, "7", bits({0}), "0"},
        {Field::DaysOfWeek, "1-7", kAllDaysOfWeek, "0-6"},
        {Field::DaysOfWeek, "6,0", bits({0, 6}), "0,6"},
        {Field::DaysOfWeek, "1-5", bitRange(1, 5), "1-5"},
        {Field::Days, "1,2,", bits({1, 2}), "1,2"},
        {Field::Days, "31", bits({31}), "31"},
        {Field::Months, "   ", kAllMonths, "1-12"},
        {Field::Months, "12,1-3", bits({1, 2, 3, 12}), "1-3,12"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(fieldName(c.field)) + " \"" + c.text + "\"");
        // A new schedule for each row, so that no row sees a value left by the one before.
        Schedule schedule;
        setText(schedule, c.field, c.text);
        EXPECT_EQ(maskOf(schedule, c.field), c.mask);
        EXPECT_EQ(formatValueSet(maskOf(schedule, c.field), kDocumentSeparators, printNumber),
                  c.printed);
    }
}

// Each field reports its own code whatever is wrong with the text: years 4, months 5, days 6,
// daysOfWeek 7, hours 8, minutes 9. "0,7" is refused because both numbers name the same day. One
// trailing comma is allowed, as "1,2," shows in the test above, but in "1, " the space after the
// comma starts another item that has no number.
TEST(ScheduleFieldTest, RefusesBadTextWithTheFieldsCode) {
    const struct {
        Field field;
        const char* text;
        int code;
    } kCases[] = {
        {Field::Hours, "24", 8},
        {Field::Hours, "32", 8},  // past the parser's limit, not only the field's
        {Field::Minutes, "60", 9},
        {Field::Minutes, "64", 9},
        {Field::Days, "0", 6},
        {Field::Months, "0", 5},
        {Field::Months, "13", 5},
        {Field::DaysOfWeek, "0,7", 7},
        {Field::DaysOfWeek, "8", 7},
        {Field::Hours, "1,,2", 8},
        {Field::Minutes, ",1", 9},
        {Field::Days, "1-2-3", 6},
        {Field::Months, "5-", 5},
        {Field::DaysOfWeek, "x", 7},
        {Field::Hours, "5\t,6", 8},  // only spaces may follow a number
        {Field::Hours, "1, ", 8},
        {Field::Days, "5 6", 6},
        {Field::Days, "5;6", 6},
        {Field::Minutes, "-5", 9},
        // Digit strings that would wrap to a small, valid value in 32 or 64 bits.
        {Field::Minutes, "4294967296", 9},
        {Field::Minutes, "18446744073709551616", 9},
        {Field::Minutes, "123456789012345678901234567890", 9},
        {Field::Years, "65536", 4},
        {Field::Years, "70000", 4},
        {Field::Years, "4294969296", 4},
        {Field::Years, "123456789012345678901234567890", 4},
        {Field::Years, "2010,,2011", 4},
        {Field::Years, "2010-", 4},
        {Field::Years, "2010,x", 4},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(fieldName(c.field)) + " \"" + c.text + "\"");
        Schedule schedule;
        // The optional result is compared with a plain int, so a setter that throws nothing fails
        // the row as well.
        EXPECT_EQ(codeThrownBy([&] { setText(schedule, c.field, c.text); }), c.code);
        // No part of a bad field is kept.
        EXPECT_EQ(schedule, Schedule{});
    }
}

// parseValueList knows only the limit passed as its second argument: 24 passes under 31 although
// no hour is 24, and the setter has to refuse it. The parser's own exceptions carry code 0, while
// the same bad text given to a setter arrives with the field's code.
TEST(ScheduleFieldTest, ParserLeavesTheFieldRangeToTheSetter) {
    EXPECT_EQ(parseValueList("24", 31), bits({24}));
    EXPECT_EQ(codeThrownBy([] { parseValueList("32", 31); }), 0);
    EXPECT_EQ(codeThrownBy([] { parseValueList("1,,2", 63); }), 0);
}

// "2010,x" starts with a good year, yet the list still prints "2000" afterwards, so a failed parse
// must not leave its first items behind. A good parse adds to the list instead of replacing it,
// and 1990 takes its place in front of 2000.
TEST(YearRangesTest, ParseYearsAddsOrLeavesTheListAlone) {
    YearRanges years = yearsOf("2000");
    EXPECT_EQ(codeThrownBy([&] { parseYears("2010,x", years); }), 4);
    EXPECT_EQ(documentText(years), "2000");
    parseYears("1990", years);
    EXPECT_EQ(documentText(years), "1990,2000");
}

// Masks follow the same rules as text. Bit 7 of daysOfWeek is moved to bit 0, so {1, 2, 7} is
// stored as {0, 1, 2}, but bits 0 and 7 together count as a duplicate and are refused with code 7.
// Days and months start at 1, so bit 0 is an error there.
TEST(ScheduleFieldTest, MaskSettersValidate) {
    const struct {
        Field field;
        std::uint64_t mask;
        std::optional<int> code;
        std::uint64_t stored;
    } kCases[] = {
        {Field::DaysOfWeek, bits({7}), std::nullopt, bits({0})},
        {Field::DaysOfWeek, bits({1, 2, 7}), std::nullopt, bits({0, 1, 2})},
        {Field::DaysOfWeek, bits({0, 7}), 7, kAllDaysOfWeek},
        {Field::DaysOfWeek, bits({8}), 7, kAllDaysOfWeek},
        {Field::Months, bits({0}), 5, kAllMonths},
        {Field::Months, bits({13}), 5, kAllMonths},
        {Field::Months, bits({12}), std::nullopt, bits({12})},
        {Field::Days, bits({0, 5}), 6, kAllDays},
        {Field::Days, bits({31}), std::nullopt, bits({31})},
        {Field::Hours, bits({24}), 8, kAllHours},
        {Field::Minutes, bits({63}), 9, kAllMinutes},
        {Field::Minutes, bits({59}), std::nullopt, bits({59})},
        // The editors refuse empty fields themselves; the setters let them through.
        {Field::Hours, 0, std::nullopt, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(fieldName(c.field)) + " " + std::to_string(c.mask));
        Schedule schedule;
        EXPECT_EQ(codeThrownBy([&] { setMask(schedule, c.field, c.mask); }), c.code);
        // After a refusal the expected value is the field's full mask, which is what a new
        // schedule holds; this shows that the setter checks before it stores.
        EXPECT_EQ(maskOf(schedule, c.field), c.stored);
    }
}

// Ranges are kept sorted by their first year, with reversed ends put right. Overlapping ranges
// merge, so "2005-2010,2008-2015" becomes 2005-2015, but two ranges that share just one end year
// stay apart. In "1-2,4-5,7-8,0-9" the last item swallows the three before it.
TEST(YearRangesTest, ParsesAndPrintsBack) {
    const struct {
        const char* text;
        std::vector<YearRange> ranges;
        const char* printed;
    } kCases[] = {
        {"2010,2009", {{2009, 2009}, {2010, 2010}}, "2009,2010"},
        {"2005-2010,2010-2012", {{2005, 2010}, {2010, 2012}}, "2005-2010,2010-2012"},
        {"2010-2012,2005-2010", {{2005, 2010}, {2010, 2012}}, "2005-2010,2010-2012"},
        {"1-2,4-5,7-8,0-9", {{0, 9}}, "0-9"},
        {"2012-2008", {{2008, 2012}}, "2008-2012"},
        {"2008-2009", {{2008, 2009}}, "2008,2009"},
        // Two years that share one with a neighbour stay a range: as two single years they
        // would read back as other ranges, and print differently.
        {"2009-2010,2010-2012", {{2009, 2010}, {2010, 2012}}, "2009-2010,2010-2012"},
        {"2005-2010,2010-2011", {{2005, 2010}, {2010, 2011}}, "2005-2010,2010-2011"},
        {"2008-2009,2009-2010,2012-2013",
         {{2008, 2009}, {2009, 2010}, {2012, 2013}},
         "2008-2009,2009-2010,2012,2013"},
        {"2000-2020,2005-2010", {{2000, 2020}}, "2000-2020"},
        {"2005-2010,2008-2015", {{2005, 2015}}, "2005-2015"},
        {"2008-2015,2005-2010", {{2005, 2015}}, "2005-2015"},
        {"0,65535", {{0, 0}, {65535, 65535}}, "0,65535"},
        // A single year that a range already lists is absorbed, whatever the order.
        {"2030,1999-2030", {{1999, 2030}}, "1999-2030"},
        {"1999-2030,2030", {{1999, 2030}}, "1999-2030"},
        {"2010,2010-2012", {{2010, 2012}}, "2010-2012"},
        {"2010,2010", {{2010, 2010}}, "2010"},
        {" ", {}, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        Schedule schedule;
        schedule.setYears(c.text);
        // The stored ranges are compared directly, because neither the text nor equality would
        // show the difference between one range 2008-2009 and two single years 2008 and 2009.
        EXPECT_EQ(schedule.years().ranges(), c.ranges);
        EXPECT_EQ(documentText(schedule.years()), c.printed);
    }
}

// firstAtOrAfter gives the year itself when it is listed, the start of the next range when the
// year lies in a gap (2013 gives 2020), and nothing past the last range. 2010 belongs to two
// ranges and must still be found once. 70000 could not be parsed as a year, but it may be asked
// about.
TEST(YearRangesTest, MembershipAndNextListedYear) {
    const YearRanges years = yearsOf("2020,2010-2012,2005-2010");
    const struct {
        unsigned year;
        bool listed;
        std::optional<unsigned> next;
    } kCases[] = {
        {2000, false, 2005}, {2005, true, 2005},          {2010, true, 2010},
        {2011, true, 2011},  {2012, true, 2012},          {2013, false, 2020},
        {2020, true, 2020},  {2021, false, std::nullopt}, {70000, false, std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(years.contains(c.year), c.listed);
        EXPECT_EQ(years.firstAtOrAfter(c.year), c.next);
    }
}

TEST(FormatValueSetTest, ReadableSeparatorsAndPrinter) {
    // The separators are, in order, the one inside a range, the one between items and the one
    // before the last item. The last is used between separate runs: days 0 and 6 give "Sun and
    // Sat", while the neighbours 1 and 2 are one run and give "Mon, Tue".
    const SeparatorTable kWords{" to ", ", ", " and "};
    const ValuePrinter dayName = [](unsigned v) {
        static const std::array<const char*, 7> kNames{"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
        // at() throws for a value above 6, so a stray bit fails the test instead of reading past
        // the array.
        return std::string(kNames.at(v));
    };
    const struct {
        std::uint64_t mask;
        const char* printed;
    } kCases[] = {
        {bits({3}), "Wed"},
        {bits({1, 2}), "Mon, Tue"},
        {bits({0, 6}), "Sun and Sat"},
        {bits({1, 2, 4}), "Mon, Tue and Thu"},
        {bits({1, 3, 5}), "Mon, Wed and Fri"},
        {bits({1, 2, 3, 5}), "Mon to Wed and Fri"},
        {bitRange(0, 6), "Sun to Sat"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.printed);
        EXPECT_EQ(formatValueSet(c.mask, kWords, dayName), c.printed);
    }

    // The prefix shows that the printer is applied to both ends of a range and not just to single
    // values.
    const ValuePrinter year = [](unsigned v) { return "AD " + std::to_string(v); };
    EXPECT_EQ(formatYears(yearsOf("2008,2010-2012"), kWords, year),
              "AD 2008 and AD 2010 to AD 2012");
    EXPECT_EQ(formatYears(yearsOf("2009-2010"), kWords, year), "AD 2009, AD 2010");
}

// The result packs two bits per field, minutes lowest, then hours, daysOfWeek, days, months and
// years. A field that allows everything gives 0, a single value 1 and several values 3. Minutes
// "0,30" with daysOfWeek "1-5" gives 3 plus 3 shifted by 4, which is 0x033. What counts is the set
// and not how it was written: "1-31" for days is 0 again.
TEST(ScheduleTest, FieldKinds) {
    const struct {
        const char* name;
        std::vector<std::pair<Field, const char*>> texts;
        unsigned kinds;
    } kCases[] = {
        {"new schedule", {}, 0},
        {"minutes 0 only", {{Field::Minutes, "0"}}, 1},
        {"daily at one time", {{Field::Minutes, "30"}, {Field::Hours, "7"}}, 0x005},
        {"once",
         {{Field::Minutes, "0"},
          {Field::Hours, "9"},
          {Field::Days, "24"},
          {Field::Months, "12"},
          {Field::Years, "2012"}},
         0x545},
        {"weekdays at two minutes", {{Field::Minutes, "0,30"}, {Field::DaysOfWeek, "1-5"}}, 0x033},
        {"every value written out", {{Field::DaysOfWeek, "1-7"}, {Field::Days, "1-31"}}, 0},
        {"a two-year range", {{Field::Years, "2010-2011"}}, 0xC00},
        {"two single years", {{Field::Years, "2010,2012"}}, 0xC00},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Schedule schedule;
        // Fields that the row does not name keep their default and add 0 to the result.
        for (const auto& [field, text] : c.texts) {
            setText(schedule, field, text);
        }
        EXPECT_EQ(fieldKinds(schedule), c.kinds);
    }
}

// A two-year range prints as "2009,2010" and reads back as two ranges; an unchanged schedule
// must not look changed after a save.
TEST(ScheduleTest, SchedulesThatAllowTheSameYearsAreEqual) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } kCases[] = {
        {"2009-2010", "2009,2010", true},
        {"2005-2010,2010-2012", "2005-2012", true},
        {"2005-2008,2009-2012", "2005-2012", true},
        {"2009-2008", "2008-2009", true},
        {"2009,2011", "2009-2011", false},
        {"2009-2010", "2009", false},
        {"2009", "", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        Schedule a;
        a.setYears(c.a);
        Schedule b;
        b.setYears(c.b);
        // Compared both ways round, because a comparison that merely looked for the years of one
        // list in the other would accept "2009" against "2009-2010" in one direction.
        EXPECT_EQ(a == b, c.equal);
        EXPECT_EQ(b == a, c.equal);
    }
    // The years are equal here although they are stored differently, so the minutes alone must
    // make the schedules unequal.
    Schedule a;
    a.setYears("2009-2010");
    Schedule b;
    b.setYears("2009,2010");
    b.setMinutes("0");
    EXPECT_NE(a, b);
}

// Writes random masks as text and reads them back. One schedule is filled through the mask setter
// and the other through the text setter, so a disagreement between the two paths shows up as well.
TEST(ScheduleTest, PrintedMasksParseBackToTheSameSchedule) {
    const struct {
        Field field;
        unsigned lo;
        unsigned hi;
    } kFields[] = {
        {Field::Minutes, 0, 59}, {Field::Hours, 0, 23},  {Field::DaysOfWeek, 0, 6},
        {Field::Days, 1, 31},    {Field::Months, 1, 12},
    };
    // The fixed seed repeats the same cases on every run with a given standard library. The
    // distributions may give other values in another library, so no expectation may depend on
    // particular numbers.
    std::mt19937 random(20120229);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const auto& f : kFields) {
        SCOPED_TRACE(fieldName(f.field));
        std::uniform_int_distribution<unsigned> anyValue(f.lo, f.hi);
        for (int i = 0; i < 300; ++i) {
            // Sparse, even and dense masks give single values, pairs and long runs.
            const double density = std::array{0.15, 0.5, 0.85}[static_cast<std::size_t>(i % 3)];
            std::uint64_t mask = 0;
            for (unsigned v = f.lo; v <= f.hi; ++v) {
                if (unit(random) < density) {
                    mask |= std::uint64_t{1} << v;
                }
            }
            // An empty mask cannot make the round trip, because the setter stores it as 0 while
            // blank text reads as all values. It is a common draw: with seven weekdays at density
            // 0.15 about a third of the masks come out empty, so one random value is put in.
            if (mask == 0) {
                mask = std::uint64_t{1} << anyValue(random);
            }
            Schedule written;
            setMask(written, f.field, mask);
            const std::string text = formatValueSet(mask, kDocumentSeparators, printNumber);
            SCOPED_TRACE(text);
            Schedule read;
            setText(read, f.field, text);
            ASSERT_EQ(read, written);
        }
    }
}

// Builds random lists of single years and ranges and keeps a plain table of the years they cover,
// against which the parsed list is checked year by year.
TEST(YearRangesTest, GeneratedListsKeepTheirYearsAndPrintStably) {
    constexpr unsigned kFirst = 1990;
    constexpr unsigned kLast = 2030;
    std::mt19937 random(1601);
    std::uniform_int_distribution<unsigned> anyYear(kFirst, kLast);
    std::uniform_int_distribution<int> itemCount(1, 6);
    std::uniform_int_distribution<int> coin(0, 1);
    for (int i = 0; i < 500; ++i) {
        std::string text;
        // Indexed by the year itself, so the last valid index is kLast; the checks below test y <=
        // kLast before they look anything up.
        std::vector<bool> listed(kLast + 1, false);
        for (int n = itemCount(random); n > 0; --n) {
            const unsigned a = anyYear(random);
            // About half of the items are single years. When the second draw happens to equal the
            // first, the item is written as a single year too.
            const unsigned b = coin(random) ? a : anyYear(random);
            text += std::to_string(a);
            if (b != a) {
                text += "-" + std::to_string(b);
            }
            // The comma also follows the last item, which the parser accepts.
            text += ",";
            // b may be smaller than a. The text keeps the reversed order to exercise the parser,
            // and the table is filled from the smaller year to the larger.
            for (unsigned y = std::min(a, b); y <= std::max(a, b); ++y) {
                listed[y] = true;
            }
        }
        SCOPED_TRACE(text);

        // An ASSERT in here leaves only the lambda, so the checks after the call still run.
        const auto expectListedYears = [&](const YearRanges& years) {
            const auto& ranges = years.ranges();
            for (std::size_t k = 0; k < ranges.size(); ++k) {
                ASSERT_LE(ranges[k].lo, ranges[k].hi);
                if (k > 0) {
                    // Ascending, and neighbours share at most one end year.
                    ASSERT_LE(ranges[k - 1].hi, ranges[k].lo);
                }
            }
            std::optional<unsigned> next;
            // Walking downwards keeps next at the smallest listed year not below y, which is what
            // firstAtOrAfter must return. With 2000 and 2010 listed, y = 2005 still finds next at
            // 2010. The walk starts and ends five years outside the drawn range to cover both
            // edges.
            for (unsigned y = kLast + 5; y >= kFirst - 5; --y) {
                if (y <= kLast && listed[y]) {
                    next = y;
                }
                ASSERT_EQ(years.contains(y), y <= kLast && listed[y]) << y;
                ASSERT_EQ(years.firstAtOrAfter(y), next) << y;
            }
        };
        const YearRanges years = yearsOf(text);
        expectListedYears(years);

        // Printing and reading back keeps the years, and the text at once: a two-year range may
        // read back as two single years, but it prints the same.
        const std::string printed = documentText(years);
        const YearRanges reread = yearsOf(printed);
        SCOPED_TRACE(printed);
        expectListedYears(reread);
        // Equality goes by the years allowed, so this holds even where a pair came back as two
        // ranges.
        EXPECT_EQ(reread, years);
        EXPECT_EQ(documentText(reread), printed);
    }
}

}  // namespace bravik::taskdoc
