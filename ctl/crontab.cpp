// crontab.cpp - reading a user's crontab.
//
// The grammar, line by line ("blank" is a space or a tab; names compare in any letter case):
//
//   line        = blank* ( comment | environment | entry )?
//   comment     = "#" any*
//   environment = name blank* "=" any*            name: one or more characters, no blank, no "="
//   entry       = ( special | minute hour day month weekday ) blank+ ( user blank+ )? command
//                                                 user: in the system format only
//   special     = "@reboot" | "@yearly" | "@annually" | "@monthly" | "@weekly" | "@daily"
//               | "@midnight" | "@hourly"
//   minute ... weekday = field, separated by blank+
//   field       = element ( "," element )*
//   element     = ( "*" | value ( "-" value )? ) ( "/" step )?
//   value       = digit+ | name                   names: jan..dec for month, sun..sat for weekday
//   step        = digit+                          above 0
//   command     = any+                            to the end of the line
//
// The fields allow minute 0-59, hour 0-23, day 1-31, month 1-12 and weekday 0-7 (0 and 7 both
// Sunday); "*" is the field's whole range, a range runs upwards, and a step keeps every step-th
// value of it from its start. Cron runs an entry in a minute that every field allows, except
// that when neither the day nor the weekday field begins with "*", a day allowed by either of
// them is enough.
//
// An environment setting holds for the entries after it; its value may stand in single or double
// quotes, which are not part of it.
//
// In the command, an unescaped "%" ends the command; the text after it, each further "%" a line
// break, is the command's standard input. A backslash before a "%" makes it a plain "%".
#include "ctl/crontab.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "common/text.h"
#include "platform/command_line.h"
#include "platform/process_start.h"
#include "taskdoc/schedule.h"

namespace bravik::ctl {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

struct FieldRule {
    std::string_view what;
    unsigned low;
    unsigned high;
    // The names of low, low + 1, ...; empty where the field has none.
    std::span<const std::string_view> names;
};

constexpr std::string_view kMonthNames[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};
constexpr std::string_view kDayNames[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

constexpr FieldRule kFields[] = {
    {"minute", 0, 59, {}},
    {"hour", 0, 23, {}},
    {"day of the month", 1, 31, {}},
    {"month", 1, 12, kMonthNames},
    {"day of the week", 0, 7, kDayNames},
};

// The specials and the fields they stand for.
constexpr struct {
    std::string_view name;
    std::string_view fields;
} kSpecials[] = {
    {"@yearly", "0 0 1 1 *"}, {"@annually", "0 0 1 1 *"}, {"@monthly", "0 0 1 * *"},
    {"@weekly", "0 0 * * 0"}, {"@daily", "0 0 * * *"},    {"@midnight", "0 0 * * *"},
    {"@hourly", "0 * * * *"},
};

// Words that mean something else to the shell than a program of that name would.
constexpr std::string_view kShellWords[] = {
    ".",       "alias", "bg",    "break",  "case",  "cd",      "chdir",    "command", "continue",
    "do",      "done",  "echo",  "elif",   "else",  "esac",    "eval",     "exec",    "exit",
    "export",  "false", "fg",    "fi",     "for",   "getopts", "hash",     "if",      "in",
    "jobs",    "kill",  "local", "printf", "pwd",   "read",    "readonly", "return",  "set",
    "shift",   "test",  "then",  "times",  "trap",  "true",    "type",     "ulimit",  "umask",
    "unalias", "unset", "until", "wait",   "while",
};

class FieldReader {
public:
    FieldReader(std::string_view text, const FieldRule& rule, int line)
        : m_text(text), m_rule(rule), m_line(line) {}

    std::uint64_t read() {
        std::uint64_t mask = 0;
        while (true) {
            mask |= element();
            if (m_position == m_text.size()) {
                return mask;
            }
            if (m_text[m_position] != ',') {
                fail("unexpected '" + std::string(1, m_text[m_position]) + "'");
            }
            ++m_position;
        }
    }

private:
    [[noreturn]] void fail(const std::string& reason) const {
        throw CrontabError(m_line, "bad " + std::string(m_rule.what) + " '" + std::string(m_text) +
                                       "': " + reason);
    }

    std::uint64_t element() {
        unsigned first = m_rule.low;
        unsigned last = m_rule.high;
        bool range = true;
        if (m_position < m_text.size() && m_text[m_position] == '*') {
            ++m_position;
        } else {
            first = value();
            last = first;
            range = false;
            if (m_position < m_text.size() && m_text[m_position] == '-') {
                ++m_position;
                last = value();
                range = true;
                if (last < first) {
                    fail("a range must run upwards");
                }
            }
        }
        unsigned step = 1;
        if (m_position < m_text.size() && m_text[m_position] == '/') {
            if (!range) {
                fail("a step needs a range or '*'");
            }
            ++m_position;
            step = number();
            if (step == 0) {
                fail("a step must be above 0");
            }
        }
        std::uint64_t mask = 0;
        for (unsigned v = first; v <= last; v += step) {
            mask |= std::uint64_t{1} << v;
        }
        return mask;
    }

    unsigned number() {
        const std::size_t start = m_position;
        unsigned value = 0;
        while (m_position < m_text.size() && m_text[m_position] >= '0' &&
               m_text[m_position] <= '9') {
            value = std::min(value * 10 + unsigned(m_text[m_position] - '0'), 1000u);
            ++m_position;
        }
        if (m_position == start) {
            fail("a number is missing");
        }
        return value;
    }

    unsigned value() {
        const std::size_t start = m_position;
        while (m_position < m_text.size() && isLetter(m_text[m_position])) {
            ++m_position;
        }
        if (m_position > start) {
            const std::string_view word = m_text.substr(start, m_position - start);
            for (std::size_t i = 0; i < m_rule.names.size(); ++i) {
                if (text::equalsIgnoringAsciiCase(word, m_rule.names[i])) {
                    return m_rule.low + static_cast<unsigned>(i);
                }
            }
            fail("unknown name '" + std::string(word) + "'");
        }
        const unsigned v = number();
        if (v < m_rule.low || v > m_rule.high) {
            fail(std::to_string(v) + " is outside " + std::to_string(m_rule.low) + "-" +
                 std::to_string(m_rule.high));
        }
        return v;
    }

    std::string_view m_text;
    const FieldRule& m_rule;
    int m_line;
    std::size_t m_position = 0;
};

// The next word of text from position: up to a blank or the end.
std::string_view nextWord(std::string_view text, std::size_t& position) {
    while (position < text.size() && isBlank(text[position])) {
        ++position;
    }
    const std::size_t start = position;
    while (position < text.size() && !isBlank(text[position])) {
        ++position;
    }
    return text.substr(start, position - start);
}

bool isEnvironmentLine(std::string_view line) {
    std::size_t position = 0;
    const std::string_view name = nextWord(line, position);
    const std::size_t equals = name.find('=');
    if (equals != std::string_view::npos) {
        return equals > 0;
    }
    while (position < line.size() && isBlank(line[position])) {
        ++position;
    }
    return !name.empty() && position < line.size() && line[position] == '=';
}

// The schedules of the five fields.
taskdoc::Task::Schedules schedulesOf(const std::array<std::string_view, 5>& fields, int line) {
    std::array<std::uint64_t, 5> masks{};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        masks[i] = FieldReader(fields[i], kFields[i], line).read();
    }
    // 7 is Sunday as well as 0.
    std::uint64_t& weekdays = masks[4];
    if (weekdays & (1u << 7)) {
        weekdays = (weekdays & ~std::uint64_t{1u << 7}) | 1u;
    }
    taskdoc::Schedule common;
    common.setMinutes(masks[0]);
    common.setHours(static_cast<std::uint32_t>(masks[1]));
    common.setMonths(static_cast<std::uint32_t>(masks[3]));
    taskdoc::Schedule byDay = common;
    byDay.setDays(static_cast<std::uint32_t>(masks[2]));
    taskdoc::Schedule byWeekday = common;
    byWeekday.setDaysOfWeek(static_cast<std::uint32_t>(weekdays));

    if (!fields[2].starts_with('*') && !fields[4].starts_with('*') && byDay != byWeekday) {
        // Either field's days will do: one schedule for each.
        return {std::make_shared<taskdoc::Schedule>(byDay),
                std::make_shared<taskdoc::Schedule>(byWeekday)};
    }
    byDay.setDaysOfWeek(static_cast<std::uint32_t>(weekdays));
    return {std::make_shared<taskdoc::Schedule>(byDay)};
}

// What the settings before an entry make of it.
struct Environment {
    std::string shell = "/bin/sh";
    // The value of PATH= when the crontab sets it.
    std::optional<std::string> path;
};

// The word after an entry's time fields, and whether more text follows it; nothing when the
// entry has no such word.
std::optional<std::pair<std::string_view, bool>> wordAfterTimeFields(std::string_view text) {
    std::size_t position = 0;
    const std::size_t fields = nextWord(text, position).starts_with('@') ? 0 : 4;
    for (std::size_t i = 0; i < fields; ++i) {
        if (nextWord(text, position).empty()) {
            return std::nullopt;
        }
    }
    const std::string_view word = nextWord(text, position);
    if (word.empty()) {
        return std::nullopt;
    }
    return std::pair{word, !nextWord(text, position).empty()};
}

CrontabEntry readEntry(std::string_view text, int line, const CrontabFormat& format,
                       const Environment& environment) {
    CrontabEntry entry;
    entry.line = line;
    std::size_t position = 0;
    const std::string_view first = nextWord(text, position);
    std::array<std::string_view, 5> fields;
    if (first.starts_with('@')) {
        if (first == "@reboot") {
            entry.skipReason = "@reboot runs when cron starts; a task runs only at its times";
        } else {
            const auto* special =
                std::find_if(std::begin(kSpecials), std::end(kSpecials),
                             [&](const auto& candidate) { return candidate.name == first; });
            if (special == std::end(kSpecials)) {
                throw CrontabError(line, "unknown '" + std::string(first) + "'");
            }
            std::size_t specialPosition = 0;
            for (auto& field : fields) {
                field = nextWord(special->fields, specialPosition);
            }
        }
    } else {
        fields[0] = first;
        for (std::size_t i = 1; i < fields.size(); ++i) {
            fields[i] = nextWord(text, position);
            if (fields[i].empty()) {
                throw CrontabError(line, "five fields and a command are needed");
            }
        }
    }
    std::string_view user;
    if (format.system) {
        user = nextWord(text, position);
        if (user.empty()) {
            throw CrontabError(line, "the user name and the command are missing");
        }
    }
    while (position < text.size() && isBlank(text[position])) {
        ++position;
    }
    const std::string_view command = text.substr(position);
    if (command.empty()) {
        throw CrontabError(line, "the command is missing");
    }
    if (entry.skipReason.empty() && format.system && user != format.user) {
        entry.skipReason = "runs as the user '" + std::string(user) + "'; only the entries of '" +
                           format.user + "', who imports them, become tasks";
    }
    if (entry.skipReason.empty()) {
        entry.schedules = schedulesOf(fields, line);
        CronCommand converted = convertCronCommand(command, environment.shell,
                                                   environment.path.value_or(std::string()));
        if (environment.path && converted.program.find('/') == std::string::npos) {
            // As the shell that cron starts finds it.
            std::string found = platform::findInFolders(converted.program, *environment.path);
            if (found.empty()) {
                entry.schedules.clear();
                entry.skipReason =
                    "'" + converted.program + "' is in no folder of PATH=" + *environment.path;
                return entry;
            }
            converted.program = std::move(found);
        }
        entry.program = std::move(converted.program);
        entry.commandLine = std::move(converted.commandLine);
    }
    return entry;
}

// A setting's name and value, the value without the quotes around it.
std::pair<std::string, std::string> settingOf(std::string_view line) {
    const std::size_t equals = line.find('=');
    std::string_view name = line.substr(0, equals);
    std::string_view value = line.substr(equals + 1);
    const auto trim = [](std::string_view text) {
        while (!text.empty() && isBlank(text.front())) {
            text.remove_prefix(1);
        }
        while (!text.empty() && isBlank(text.back())) {
            text.remove_suffix(1);
        }
        return text;
    };
    name = trim(name);
    value = trim(value);
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return {std::string(name), std::string(value)};
}

// Why a setting other than PATH and SHELL is not kept.
std::string notKeptReason(const std::string& name, const std::string& value) {
    const std::string setting = name + "=" + value + " is not kept: ";
    if (name == "CRON_TZ" || name == "TZ") {
        return setting + "the tasks fire at the times of the system's time zone";
    }
    if (name == "MAILTO" || name == "MAILFROM") {
        return setting + "no output is mailed; the tasks' output is discarded";
    }
    if (name == "RANDOM_DELAY") {
        return setting + "the tasks fire at their minute, without a random delay";
    }
    return setting + "the tasks run in the scheduler's environment";
}

bool isPlainCharacter(char c) {
    static constexpr std::string_view kPlain = "-_./,:+@%";
    return isLetter(c) || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80 ||
           kPlain.find(c) != std::string_view::npos;
}

// Words the shell would take as they stand: plain characters between blanks, "=" only after the
// first word (which would otherwise set a variable), and a first word that is no word of the
// shell's own. Nothing when the shell would do more.
std::optional<std::vector<std::string>> plainWords(std::string_view command) {
    std::vector<std::string> words;
    std::size_t position = 0;
    while (true) {
        const std::string_view word = nextWord(command, position);
        if (word.empty()) {
            break;
        }
        for (const char c : word) {
            if (!isPlainCharacter(c) && !(c == '=' && !words.empty())) {
                return std::nullopt;
            }
        }
        words.emplace_back(word);
    }
    if (words.empty() || std::find(std::begin(kShellWords), std::end(kShellWords), words.front()) !=
                             std::end(kShellWords)) {
        return std::nullopt;
    }
    return words;
}

// Cron's reading of a command: the command up to the first unescaped "%", "\%" a plain "%" in
// it; after it the standard input, each further unescaped "%" a line break, "\%" a plain "%".
struct CommandAndInput {
    std::string command;
    std::optional<std::string> input;
};

CommandAndInput splitInput(std::string_view text) {
    CommandAndInput result;
    std::size_t i = 0;
    bool escaped = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (escaped) {
            escaped = false;
            if (c == '%') {
                result.command.back() = '%';
                continue;
            }
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '%') {
            break;
        }
        result.command += c;
    }
    if (i == text.size()) {
        return result;
    }
    std::string input;
    escaped = false;
    for (++i; i < text.size(); ++i) {
        char c = text[i];
        if (escaped) {
            if (c != '%') {
                input += '\\';
            }
        } else if (c == '%') {
            c = '\n';
        }
        escaped = c == '\\';
        if (!escaped) {
            input += c;
        }
    }
    if (escaped) {
        input += '\\';
    }
    result.input = std::move(input);
    return result;
}

std::string singleQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The scheduler replaces "$(Date)", "$(Time)" and "$(Taskpath)" in a command line, in any letter
// case. An empty quoted section between "$" and "(" hides them and splits away.
std::string withoutMacros(std::string commandLine) {
    for (std::size_t at = commandLine.find("$("); at != std::string::npos;
         at = commandLine.find("$(", at + 4)) {
        commandLine.insert(at + 1, "\"\"");
    }
    return commandLine;
}

}  // namespace

CronCommand convertCronCommand(std::string_view text, std::string_view shell,
                               std::string_view path) {
    const CommandAndInput parts = splitInput(text);
    if (!parts.input) {
        if (auto words = plainWords(parts.command)) {
            const std::string program = words->front();
            words->erase(words->begin());
            return {program, platform::joinCommandLine(*words)};
        }
    }
    std::string script = parts.command;
    if (parts.input) {
        script = "printf %s " + singleQuoted(*parts.input) + " | {\n" + parts.command + "\n}";
    }
    if (!path.empty()) {
        script = "export PATH=" + singleQuoted(path) + "\n" + script;
    }
    const std::string words[] = {"-c", script};
    return {std::string(shell), withoutMacros(platform::joinCommandLine(words))};
}

std::vector<CrontabEntry> readCrontab(std::string_view text, const CrontabFormat& format) {
    struct Line {
        int number;
        std::string_view content;
        bool setting;
    };
    std::vector<Line> lines;
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view content = text.substr(start, end - start);
        start = end + 1;
        ++number;
        const std::size_t first = content.find_first_not_of(" \t");
        if (first != std::string_view::npos && content[first] != '#') {
            lines.push_back({number, content, isEnvironmentLine(content)});
        }
    }

    // Read in the user format, a system crontab would run commands that begin with a user name.
    if (!format.system && format.isUserName) {
        const Line* firstEntry = nullptr;
        bool everyEntryNamesAUser = true;
        for (const Line& candidate : lines) {
            if (candidate.setting) {
                continue;
            }
            firstEntry = firstEntry ? firstEntry : &candidate;
            const auto word = wordAfterTimeFields(candidate.content);
            if (!word || !word->second || !format.isUserName(word->first)) {
                everyEntryNamesAUser = false;
                break;
            }
        }
        if (firstEntry && everyEntryNamesAUser) {
            throw CrontabError(firstEntry->number,
                               "'" + std::string(wordAfterTimeFields(firstEntry->content)->first) +
                                   "' after the time fields is a user: this is a system crontab "
                                   "(as /etc/crontab and /etc/cron.d/*); import it with --system");
        }
    }

    std::vector<CrontabEntry> entries;
    Environment environment;
    for (const Line& current : lines) {
        if (!current.setting) {
            entries.push_back(readEntry(current.content, current.number, format, environment));
            continue;
        }
        auto [name, value] = settingOf(current.content);
        if (name == "PATH") {
            environment.path = std::move(value);
        } else if (name == "SHELL" && !value.empty()) {
            environment.shell = std::move(value);
        } else {
            CrontabEntry setting;
            setting.line = current.number;
            setting.skipReason = notKeptReason(name, value);
            entries.push_back(std::move(setting));
        }
    }
    return entries;
}

}  // namespace bravik::ctl
