// text_test.cpp - code points, case comparisons and line joining of UTF-8 text.
#include "common/text.h"

#include <gtest/gtest.h>

#include <vector>

namespace bravik::text {
namespace {

TEST(TextTest, NextCodePointStepsOverIllFormedSequences) {
    const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80\xC3(\xED\xA0\x80z";
    std::vector<std::optional<char32_t>> seen;
    for (std::size_t i = 0; i < text.size();) {
        seen.push_back(nextCodePoint(text, i));
    }
    // A cut sequence loses only its own byte; a surrogate is never a code point of UTF-8.
    const std::vector<std::optional<char32_t>> expected = {
        U'a',         U'\u00E9',    U'\U0001F600', std::nullopt, U'(',
        std::nullopt, std::nullopt, std::nullopt,  U'z'};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(utf16Length("a\xC3\xA9\xF0\x9F\x98\x80"), 4u);
}

// Full folding made "STRASSE" the same task name as "straße".
TEST(TextTest, SimpleFoldingComparesCodePointByCodePoint) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } kCases[] = {
        {"Alarm", "aLARM", true},
        {"\xC3\x84rger", "\xC3\xA4RGER", true},          // Ärger / äRGER
        {"\xCE\xA3\xCE\xBF", "\xCF\x83\xCE\xBF", true},  // Σο / σο
        {"\xCF\x82", "\xCF\x83", true},                  // final sigma folds to σ
        {"STRASSE",
         "stra\xC3\x9F"
         "e",
         false},  // ß has no one-letter fold
        {"STRA\xE1\xBA\x9E"
         "E",
         "stra\xC3\x9F"
         "e",
         true},                    // capital ẞ folds to ß
        {"a\xFF", "A\xFF", true},  // bytes that are not UTF-8 stay
        {"a\xFF", "a\xFE", false},
        {"a", "a ", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(equalsIgnoringCaseSimple(c.a, c.b), c.equal);
    }
}

TEST(TextTest, AsciiComparisonLeavesOtherBytesAlone) {
    EXPECT_TRUE(equalsIgnoringAsciiCase("HKEY_local_MACHINE", "hkey_LOCAL_machine"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("\xC3\x84", "\xC3\xA4"));  // Ä is not ASCII
    EXPECT_FALSE(equalsIgnoringAsciiCase("ab", "abc"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("@", "`"));  // one apart from 'A' - 'a', not letters
    EXPECT_TRUE(endsWithIgnoringAsciiCase("x.TASK.Disabled", ".task.disabled"));
    EXPECT_FALSE(endsWithIgnoringAsciiCase("task", ".task"));
}

}  // namespace
}  // namespace bravik::text
