// command_line_test.cpp - splitting command lines into words and joining words back.
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace bravik {

using platform::joinCommandLine;
using platform::splitCommandLine;
using Words = std::vector<std::string>;

// Quotes group characters but do not end a word: a"b c"d is the one word "ab cd", and """" is two
// empty sections side by side, so a single empty word. An empty word therefore needs quotes, while
// a line of nothing but blanks gives no words at all. A section left open runs to the end of the
// line.
TEST(CommandLineTest, SplitsByTheRule) {
    const struct {
        const char* line;
        Words words;
    } kCases[] = {
        {"", {}},
        {" \t\n ", {}},
        {"a", {"a"}},
        {"  a   b\tc\nd  ", {"a", "b", "c", "d"}},
        {"-t \"7:30 AM\" /home/u/Alarm 1.task", {"-t", "7:30 AM", "/home/u/Alarm", "1.task"}},
        {"\"/home/u/My Alarm.task\"", {"/home/u/My Alarm.task"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
        {"a \"\" b", {"a", "", "b"}},
        {"\"\"\"\"", {""}},
        {"\"say \\\"hi\\\"\"", {"say \"hi\""}},
        {"\"a\\\\b\"", {"a\\b"}},
        {"\"a\\nb\"", {"a\\nb"}},  // other backslashes inside quotes stay
        {"C:\\x \\\"y", {"C:\\x", "\\y"}},
        // Outside quotes a backslash is itself, so \" there is a backslash and a quote that
        // opens a section.
        {"a\\\"b c\"", {"a\\b c"}},
        {"\"open to the end", {"open to the end"}},
        {"\"ends in a backslash\\", {"ends in a backslash\\"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(splitCommandLine(c.line), c.words);
    }
}

TEST(CommandLineTest, JoinsWithQuotesOnlyWhereNeeded) {
    const struct {
        Words words;
        const char* line;
    } kCases[] = {
        {{}, ""},
        {{"a", "b"}, "a b"},
        {{""}, "\"\""},
        {{"a", "", "b"}, "a \"\" b"},
        {{"7:30 AM"}, "\"7:30 AM\""},
        {{"tab\there"}, "\"tab\there\""},
        {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
        {{"C:\\dir"}, "C:\\dir"},
        {{"a \\ b"}, "\"a \\\\ b\""},
        {{"-t", "03/02/2009 7:30 AM", "/home/u/Alarm 1.task"},
         "-t \"03/02/2009 7:30 AM\" \"/home/u/Alarm 1.task\""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(joinCommandLine(c.words), c.line);
        // The expected line is also split again, which ties the two tables to one rule.
        EXPECT_EQ(splitCommandLine(c.line), c.words);
    }
}

TEST(CommandLineTest, QuotedWordIsReadBackAsOneWord) {
    for (const std::string word :
         {"", "plain", "03/02/2009 7:30 AM", "say \"hi\"", "a\\", "\\\"", " \t\n"}) {
        SCOPED_TRACE(word);
        const std::string quoted = platform::quoteWord(word);
        EXPECT_EQ(quoted.front(), '"');
        EXPECT_EQ(splitCommandLine(quoted), Words{word});
        EXPECT_EQ(splitCommandLine("-t " + quoted + " tail"), (Words{"-t", word, "tail"}));
    }
}

TEST(CommandLineTest, SplitGivesBackWhatJoinWasGiven) {
    // Words drawn from the characters that matter to the rule, empty words included.
    constexpr char kAlphabet[] = {'a', 'Z', ' ', '\t', '\n', '"', '\\', '/', '-', '\xc3'};
    // The fixed seed makes a failing round come up again on the next run.
    std::mt19937 random(20090302);
    std::uniform_int_distribution<int> wordCount(0, 5);
    std::uniform_int_distribution<int> wordLength(0, 6);
    // The distribution includes both its ends, so the upper bound is the last index, 9 for the ten
    // characters.
    std::uniform_int_distribution<std::size_t> character(0, sizeof kAlphabet - 1);
    for (int round = 0; round < 5000; ++round) {
        Words words(static_cast<std::size_t>(wordCount(random)));
        for (auto& word : words) {
            for (int i = wordLength(random); i > 0; --i) {
                word += kAlphabet[character(random)];
            }
        }
        const std::string line = joinCommandLine(words);
        ASSERT_EQ(splitCommandLine(line), words) << "line: " << line;
    }
}

}  // namespace bravik
