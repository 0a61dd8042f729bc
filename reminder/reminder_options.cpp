// reminder_options.cpp - parsing the reminder's arguments.
#include "reminder/reminder_options.h"

#include <stdexcept>

namespace bravik::reminder {
namespace {

// The texts of the failures; the run discards them, so they keep their historic spelling.
constexpr const char* kEmptyPrefix = "emty option prefix";
constexpr const char* kNotTakenValue = " option \"_\" is not taken value";

// A position in the arguments: argument index and offset in it.
class Cursor {
public:
    explicit Cursor(std::span<const std::string> words) : m_words(words) {}

    bool atEnd() const { return m_word >= m_words.size(); }
    bool atEndOfWord() const { return m_offset >= word().size(); }
    bool isLastWord() const { return m_word + 1 == m_words.size(); }
    const std::string& word() const { return m_words[m_word]; }
    char current() const { return word()[m_offset]; }
    std::size_t offset() const { return m_offset; }
    void setOffset(std::size_t offset) { m_offset = offset; }
    void nextWord() {
        ++m_word;
        m_offset = 0;
    }
    const std::string* followingWord() const {
        return isLastWord() ? nullptr : &m_words[m_word + 1];
    }

    // Skips argument boundaries and empty arguments.
    void skipSpaces() {
        while (!atEnd() && atEndOfWord()) {
            nextWord();
        }
    }

    // The rest of the current argument and every argument after it, joined by spaces.
    std::string rest() const {
        std::string text = word().substr(m_offset);
        for (std::size_t i = m_word + 1; i < m_words.size(); ++i) {
            text += ' ';
            text += m_words[i];
        }
        return text;
    }

private:
    std::span<const std::string> m_words;
    std::size_t m_word = 0;
    std::size_t m_offset = 0;
};

bool isSeparator(char c) {
    return c == '=' || c == ':';
}

// The value of "t" or "time", starting at the end of the name.
std::string readValue(Cursor& cursor) {
    if (cursor.atEndOfWord()) {
        const std::string* next = cursor.followingWord();
        if (!next || (!next->empty() && next->front() == '-')) {
            return {};
        }
        cursor.nextWord();
        if (cursor.atEndOfWord()) {
            return {};  // an empty argument is an empty value
        }
    }
    if (isSeparator(cursor.current())) {
        cursor.setOffset(cursor.offset() + 1);
    }
    const std::string& word = cursor.word();
    if (!cursor.atEndOfWord() && cursor.current() == '"') {
        const auto close = word.find('"', cursor.offset() + 1);
        if (close == std::string::npos) {
            throw std::logic_error(kEmptyPrefix);
        }
        std::string value = word.substr(cursor.offset() + 1, close - cursor.offset() - 1);
        cursor.setOffset(close + 1);
        return value;
    }
    std::string value = word.substr(cursor.offset());
    cursor.setOffset(word.size());
    return value;
}

}  // namespace

ReminderOptions ReminderOptions::parse(std::span<const std::string> arguments) {
    ReminderOptions options;
    Cursor cursor(arguments);
    for (;;) {
        cursor.skipSpaces();
        if (cursor.atEnd()) {
            return options;
        }
        if (cursor.current() != '-') {
            options.taskPath += cursor.rest();
            return options;
        }
        const std::string& word = cursor.word();
        const std::size_t nameStart = cursor.offset() + 1;
        if (nameStart == word.size() && cursor.isLastWord()) {
            throw std::logic_error(kEmptyPrefix);
        }
        std::size_t nameEnd = word.find_first_of("=:", nameStart);
        if (nameEnd == std::string::npos) {
            nameEnd = word.size();
        }
        const std::string_view name = std::string_view(word).substr(nameStart, nameEnd - nameStart);
        cursor.setOffset(nameEnd);
        if (name == "t" || name == "time") {
            options.timeText += readValue(cursor);
        } else if (name == "ns") {
            options.noSnooze = true;
        }
        if (!cursor.atEndOfWord() && isSeparator(cursor.current())) {
            throw std::logic_error(kNotTakenValue);
        }
    }
}

InfoRequest infoRequestOf(std::span<const std::string> arguments) {
    if (arguments.empty()) {
        return InfoRequest::None;
    }
    const std::string& first = arguments.front();
    if (first == "--help" || first == "-h") {
        return InfoRequest::Usage;
    }
    if (first == "--version") {
        return InfoRequest::Version;
    }
    // The options before the path, as parse() finds them: a user's mistyped option must not
    // ring an alarm.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!argument.starts_with('-')) {
            break;
        }
        const std::size_t end = argument.find_first_of("=:", 1);
        const std::string_view name =
            std::string_view(argument).substr(1, end == std::string::npos ? end : end - 1);
        if (name == "ns") {
            continue;
        }
        if (name != "t" && name != "time") {
            return InfoRequest::BadOption;
        }
        // A value in the next argument, unless it begins with '-' (an empty value then).
        if (end == std::string::npos && i + 1 < arguments.size() &&
            !arguments[i + 1].starts_with('-')) {
            ++i;
        }
    }
    return InfoRequest::None;
}

std::string taskNameOf(std::string_view taskPath) {
    const auto slash = taskPath.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? taskPath : taskPath.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
        return std::string(name.substr(0, dot));
    }
    return std::string(name);
}

RunStart prepareRun(std::span<const std::string> arguments) {
    try {
        const ReminderOptions options = ReminderOptions::parse(arguments);
        RunStart start;
        start.title = options.timeText;
        if (!options.taskPath.empty()) {
            start.title += ' ';
            start.title += taskNameOf(options.taskPath);
            start.parameters.taskPath = options.taskPath;
        }
        start.parameters.noSnooze = options.noSnooze;
        return start;
    } catch (const std::exception&) {
        // A command line that does not parse still rings: no title, no document.
        return {};
    }
}

}  // namespace bravik::reminder
