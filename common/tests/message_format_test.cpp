// message_format_test.cpp - message texts with inserts, escapes and insert formats.
#include "common/message_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace bravik::resources {
namespace {

struct Case {
    const char* format;
    std::vector<MessageInsert> inserts;
    const char* expected;
};

TEST(MessageFormatTest, FormatsInsertsAndEscapes) {
    const std::vector<MessageInsert> eleven = {"a", "b", "c", "d", "e", "f",
                                               "g", "h", "i", "j", "k"};
    const Case kCases[] = {
        {"Can't load task '%1', %2",
         {"A.task", "Access denied."},
         "Can't load task 'A.task', Access denied."},
        {"%2 before %1", {"one", "two"}, "two before one"},
        {"%1%1", {"x"}, "xx"},
        {"no inserts", {}, "no inserts"},
        {"", {}, ""},
        {"line%nbreak", {}, "line\nbreak"},
        {"100%% sure", {}, "100% sure"},
        {"stop%0 ignored %9", {}, "stop"},
        {"%. %! %a %'", {}, ". ! a '"},
        {"%10/%11/%1", eleven, "j/k/a"},
        {"%10", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "ten"}, "ten"},
        {"%100", eleven, "j0"},
        {"%1 done!", {"x"}, "x done!"},  // "!" opens a format only right after the number
        {"Alarm %1!i!", {3}, "Alarm 3"},
        {"%1!d! %1", {-42}, "-42 -42"},
        {"%1", {std::numeric_limits<std::uint64_t>::max()}, "18446744073709551615"},
        {"%1", {std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808"},
        {"%1!04x!", {255}, "00ff"},
        {"%1!X!", {0xBEEFu}, "BEEF"},
        {"%1!#x! %1!o!", {8}, "0x8 10"},
        {"%1!u!", {4000000000u}, "4000000000"},
        {"%1!lu! %1!I64d! %1!hd! %1!lld!", {7L}, "7 7 7 7"},
        {"%1!+d! %1!5d!| %1!-5d!| %1!.3d!", {42}, "+42    42| 42   | 042"},
        {"%1!#d!", {5}, "5"},
        {"%1!d!", {std::numeric_limits<std::uint64_t>::max()}, "18446744073709551615"},
        {"%1!x!", {-1}, "ffffffffffffffff"},
        {"%1!s!", {"text"}, "text"},
        {"[%1!-6s!][%1!6s!][%1!.2s!]", {"abc"}, "[abc   ][   abc][ab]"},
        // Widths and precisions count UTF-16 units and never split a character.
        {"[%1!6s!][%1!.2s!]", {"Größe"}, "[ Größe][Gr]"},
        {"[%1!.1s!][%1!.2s!][%1!3s!]", {"😀x"}, "[][😀][😀x]"},
        {"%1!c!%2!3c!", {65, 0xE9}, "A  é"},
        {"%1 and %2", {std::string("std"), std::string_view("view")}, "std and view"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.format);
        const auto formatted = formatMessage(c.format, c.inserts);
        ASSERT_TRUE(formatted.has_value());
        EXPECT_EQ(*formatted, c.expected);
    }
}

TEST(MessageFormatTest, MalformedOrMismatchedFormatsGiveNothing) {
    const struct {
        const char* format;
        std::vector<MessageInsert> inserts;
    } kCases[] = {
        {"%3", {"a", "b"}},                  // missing insert
        {"%1", {}},                          // no inserts at all
        {"%10", {"a"}},                      // two digits, not "%1" and "0"
        {"trailing %", {}},                  // lone "%" at the end
        {"%1!i", {1}},                       // unterminated format
        {"done %1!", {1}},   {"%1!!", {1}},  // empty format
        {"%1!*d!", {1}},                     // "*" width
        {"%1!.*d!", {1}},                    // "*" precision
        {"%1!f!", {1}},                      // unknown conversion
        {"%1!n!", {1}},                      // printf's %n
        {"%1!d x!", {1}},                    // text after the conversion
        {"%1!qd!", {1}},                     // unknown length modifier
        {"%1!99999d!", {1}},                 // width too large
        {"%1!.5000d!", {1}},                 // precision too large
        {"%1!i!", {"text"}},                 // integer format, text insert
        {"%1!x!", {"ff"}},   {"%1!c!", {"A"}},
        {"%1!s!", {5}},       // text format, integer insert
        {"%1!c!", {0xD800}},  // not a character
        {"%1!c!", {-65}},    {"%1!c!", {0x110000}},
        {"%1!c!", {0}},      {"ok %2 then %1!s!", {1, "b"}},  // the failure is anywhere in the text
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.format);
        EXPECT_FALSE(formatMessage(c.format, c.inserts).has_value());
    }
}

}  // namespace
}  // namespace bravik::resources
