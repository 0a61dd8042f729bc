// command_line.cpp - splitting and joining command lines.
#include "platform/command_line.h"

namespace bravik::platform {
namespace {

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A backslash alone does not call for quotes, because splitCommandLine keeps it as it is outside
// them: a\b is joined as a\b.
bool needsQuotes(std::string_view word) {
    if (word.empty()) {
        return true;
    }
    for (const char c : word) {
        if (isWhiteSpace(c) || c == '"') {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view commandLine) {
    std::vector<std::string> words;
    std::string word;
    // A word exists once it has a character or a quoted section, so '""' is an empty word.
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < commandLine.size() &&
                       (commandLine[i + 1] == '"' || commandLine[i + 1] == '\\')) {
                // The increment consumes the escaped character too, so an escaped quote cannot
                // close the section. A backslash that is the last character of the line fails the
                // size test and is kept.
                word += commandLine[++i];
            } else {
                word += c;
            }
        } else if (isWhiteSpace(c)) {
            if (inWord) {
                words.push_back(std::move(word));
                // A moved-from string has unspecified content, so it is cleared before the next
                // word collects in it.
                word.clear();
                inWord = false;
            }
        } else if (c == '"') {
            quoted = true;
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    // Ends the last word, which has no white space after it, and also one whose quote was never
    // closed.
    if (inWord) {
        words.push_back(std::move(word));
    }
    return words;
}

std::string quoteWord(std::string_view word) {
    std::string quoted = "\"";
    for (const char c : word) {
        // Backslashes are doubled as well as quotes; otherwise a word ending in one, such as a\,
        // would become "a\" and its closing quote would be read as escaped.
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string joinCommandLine(std::span<const std::string> words) {
    std::string line;
    for (const std::string& word : words) {
        // Compares addresses, not text, so a later word equal to the first still gets its space.
        if (&word != &words.front()) {
            line += ' ';
        }
        line += needsQuotes(word) ? quoteWord(word) : word;
    }
    return line;
}

}  // namespace bravik::platform
