// task_map_test.cpp - the order of the loaded tasks and the earliest time any of them fires.
#include "scheduler/task_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "testsupport/schedule_text.h"

namespace bravik::scheduler {

namespace {

using taskdoc::CalendarTime;
using taskdoc::kNever;
using taskdoc::TimeValue;
using testsupport::makeTask;
using testsupport::ScheduleText;

// Fields left out are zero, so at(2009, 3, 2, 8) is exactly 08:00:00.000.
TimeValue at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             int millisecond = 0) {
    return taskdoc::toTimeValue(CalendarTime{year, month, day, hour, minute, second, millisecond});
}

const ScheduleText kAt0800{.minutes = "0", .hours = "8"};
const ScheduleText kAt0730{.minutes = "30", .hours = "7"};
// No year has this date, so the schedule never fires and its task yields kNever.
const ScheduleText kFebruary30{.days = "30", .months = "2"};

TEST(EarliestOccurrenceTest, TakesTheEarliestTask) {
    const TimeValue bound = at(2009, 3, 2, 7, 45);
    TaskMap tasks;
    EXPECT_EQ(earliestOccurrence(tasks, bound), kNever);
    tasks.emplace("never", makeTask({kFebruary30}));
    EXPECT_EQ(earliestOccurrence(tasks, bound), kNever);
    tasks.emplace("b", makeTask({kAt0730}));
    tasks.emplace("A", makeTask({kAt0800}));
    // A task without any schedule must not affect the minimum either.
    tasks.emplace("empty", makeTask({}));
    // 07:30 has passed for today; 08:00 has not.
    EXPECT_EQ(earliestOccurrence(tasks, bound), at(2009, 3, 2, 8));
    // One millisecond past 08:00 rules out both of that day's times, so the earlier one of the
    // next day, 07:30, wins.
    EXPECT_EQ(earliestOccurrence(tasks, at(2009, 3, 2, 8, 0, 0, 1)), at(2009, 3, 3, 7, 30));
}

// Capitals come before small letters, as U+005A is below U+0061, and U+00E9 comes last; neither
// case nor language plays a part.
TEST(CodeUnitLessTest, OrdersTaskNamesByUtf16CodeUnits) {
    TaskMap tasks;
    for (const char* name : {"b", "A", "a", "B", "\xC3\xA9", "Z"}) {
        tasks.emplace(name, makeTask({}));
    }
    std::string order;
    for (const auto& [name, task] : tasks) {
        order += name + " ";
    }
    EXPECT_EQ(order, "A B Z a b \xC3\xA9 ");
    // Lookups by string_view need no string.
    EXPECT_EQ(tasks.count(std::string_view("Z")), 1u);
}

// For example, U+FB01 starts with byte EF and U+1F600 with F0, so bytes put U+FB01 first. In
// UTF-16 the second starts with the surrogate D83D, which is below FB01, so the order is reversed.
TEST(CodeUnitLessTest, AgreesWithUtf16Comparison) {
    // Code points from every UTF-8 length, with the two ranges whose UTF-8 and UTF-16 orders
    // differ: U+E000..U+FFFF and the characters above U+FFFF.
    const char32_t kCodePoints[] = {U'a',      U'B',          U'\u00E9',     U'\u07FF',
                                    U'\u0800', U'\uD7FF',     U'\uE000',     U'\uFB01',
                                    U'\uFFFD', U'\U00010000', U'\U0001F600', U'\U0010FFFF'};
    // The lead byte carries the length and the top bits, each following byte six more: U+00E9
    // gives C3 (0xC0 | 3) and A9 (0x80 | 0x29).
    const auto utf8 = [](char32_t c) {
        std::string s;
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else if (c < 0x800) {
            s += static_cast<char>(0xC0 | (c >> 6));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += static_cast<char>(0xE0 | (c >> 12));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (c >> 18));
            s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
        return s;
    };
    // The fixed seed repeats the same pairs on every run, so a failure can be reproduced.
    std::mt19937 random(1601);
    // The upper bound is inclusive, hence the minus one.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kCodePoints) - 1);
    std::uniform_int_distribution<int> length(0, 3);
    const CodeUnitLess less;
    for (int n = 0; n < 2000; ++n) {
        // Often a shared start, so later characters decide.
        std::string a, b;
        const bool sharedStart = random() % 2 != 0;
        for (int k = length(random); k > 0; --k) {
            a += utf8(kCodePoints[pick(random)]);
            // k counts down from at most 3, so this holds only at k == 2: b takes all of a but its
            // last character. With a length of 0 or 1, b starts out empty even when a shared start
            // was drawn.
            if (sharedStart && k % 2 == 0) {
                b = a;
            }
        }
        // May add nothing, which leaves b empty or a proper prefix of a, the cases where length
        // alone decides.
        for (int k = length(random); k > 0; --k) {
            b += utf8(kCodePoints[pick(random)]);
        }
        // Dereferenced unchecked: both strings consist of whole characters from the table, which
        // holds no surrogates.
        const std::u16string wideA = *text::toWide(a);
        const std::u16string wideB = *text::toWide(b);
        SCOPED_TRACE(a + " | " + b);
        // char16_t compares as unsigned code units, which makes the wide strings the reference.
        // Testing both directions also covers equal strings, where neither may be less.
        ASSERT_EQ(less(a, b), wideA < wideB);
        ASSERT_EQ(less(b, a), wideB < wideA);
    }
}

}  // namespace

}  // namespace bravik::scheduler
