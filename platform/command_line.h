// command_line.h - a command line as one string, and the words a started program receives.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bravik::platform {

// Splits a command line into words, by the one rule every Bravik program uses:
//   - white space (space, tab, line feed, carriage return, vertical tab, form feed) separates
//     words;
//   - a double-quoted section belongs to the word it is in, and its quotes are removed, so
//     'a"b c"d' is the one word 'ab cd' and '""' an empty word;
//   - inside quotes \" is a quote and \\ a backslash; every other backslash is itself, and
//     outside quotes a backslash is always itself;
//   - a quote that is not closed runs to the end of the line.
// Example: 'reminder -t "7:30 AM" /home/u/Alarm 1.task' gives "reminder", "-t", "7:30 AM",
// "/home/u/Alarm", "1.task".
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// The word in quotes, with \" for each quote and \\ for each backslash inside them, so that
// splitCommandLine reads it back as one word whatever it holds ("" for an empty word). For
// inserting text into a command line as one argument.
std::string quoteWord(std::string_view word);

// Joins words with single spaces so that splitCommandLine gives them back: a word that is empty
// or holds white space or a quote is written as quoteWord writes it, any other word as it is.
std::string joinCommandLine(std::span<const std::string> words);

}  // namespace bravik::platform
