// task_commands.cpp - "bravikctl next" and "bravikctl list".
#include "ctl/task_commands.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "common/faults.h"
#include "ctl/console_strings.h"
#include "ctl/occurrence_text.h"
#include "ctl/schedule_arguments.h"
#include "ctl/task_changes.h"
#include "scheduler/occurrence.h"
#include "scheduler/time_value.h"
#include "taskdoc/schedule.h"
#include "taskdoc/task_document.h"
#include "taskdoc/task_store.h"

namespace bravik::ctl {
namespace {

using scheduler::TimeValue;

constexpr std::string_view kNextUsage = R"(Usage: bravikctl next FILE [--from TIME] [--count N]
       bravikctl next --schedule 'ATTRIBUTES' [--from TIME] [--count N]

Prints when a task document, or one schedule, fires next: one occurrence per line as
YYYY-MM-DDTHH:MM (local time), then "never" when there are fewer than N.

FILE        a task document.
ATTRIBUTES  the schedule's attributes as a task document writes them, separated by spaces,
            values without spaces: any of minutes, hours, daysOfWeek, days, months, years,
            for example 'minutes=0 hours=7 daysOfWeek=1-5'.
TIME        YYYY-MM-DDTHH:MM, optionally with :SS and .mmm; the search starts there
            (default: now).
N           how many occurrences to print (default 1).

Exit status: 0 on success; 1 when the file cannot be read; 2 for bad arguments or an invalid
schedule.
)";

constexpr std::string_view kListUsage = R"(Usage: bravikctl list

Prints every task of the tasks folder, one per line in the order of their names (UTF-16 code
units), separated by tabs: the name, "enabled" or "disabled", "task" or "alarm", the next
occurrence from now (YYYY-MM-DDTHH:MM, or "never"), and the program. A file that cannot be
read is listed as its name, its state, "-", "error: " and the reason, and "-".

Exit status: 0 on success, 1 when the tasks folder cannot be read, 2 for bad arguments.
)";

bool isHelp(std::span<const std::string> args) {
    return !args.empty() && (args[0] == "--help" || args[0] == "-h");
}

// Reads exactly digits decimal digits from text at position; advances position.
int readNumber(std::string_view text, std::size_t& position, std::size_t digits) {
    int value = 0;
    const char* begin = text.data() + position;
    if (position + digits > text.size() ||
        std::from_chars(begin, begin + digits, value).ptr != begin + digits) {
        throw BadArguments("bad time '" + std::string(text) +
                           "': give YYYY-MM-DDTHH:MM[:SS[.mmm]]");
    }
    position += digits;
    return value;
}

void expect(std::string_view text, std::size_t& position, char c) {
    if (position >= text.size() || text[position] != c) {
        throw BadArguments("bad time '" + std::string(text) +
                           "': give YYYY-MM-DDTHH:MM[:SS[.mmm]]");
    }
    ++position;
}

TimeValue parseTime(std::string_view text) {
    scheduler::CalendarTime time{};
    std::size_t position = 0;
    // Four digits of year, or five for the calendar's last year, 10000.
    time.year = readNumber(text, position, text.find('-') == 5 ? 5 : 4);
    expect(text, position, '-');
    time.month = readNumber(text, position, 2);
    expect(text, position, '-');
    time.day = readNumber(text, position, 2);
    expect(text, position, 'T');
    time.hour = readNumber(text, position, 2);
    expect(text, position, ':');
    time.minute = readNumber(text, position, 2);
    if (position < text.size()) {
        expect(text, position, ':');
        time.second = readNumber(text, position, 2);
        if (position < text.size()) {
            expect(text, position, '.');
            time.millisecond = readNumber(text, position, 3);
        }
    }
    if (position != text.size()) {
        throw BadArguments("bad time '" + std::string(text) +
                           "': give YYYY-MM-DDTHH:MM[:SS[.mmm]]");
    }
    try {
        return scheduler::toTimeValue(time);
    } catch (const faults::IFaultBase&) {
        throw BadArguments("bad time '" + std::string(text) + "': no such date or time");
    }
}

struct NextArguments {
    std::string file;
    std::string schedule;
    bool hasSchedule = false;
    std::optional<TimeValue> from;
    unsigned long count = 1;
};

NextArguments parseNextArguments(std::span<const std::string> args) {
    NextArguments parsed;
    bool hasFile = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        const bool takesValue = word == "--from" || word == "--count" || word == "--schedule";
        if (takesValue && i + 1 >= args.size()) {
            throw BadArguments(word + " needs a value");
        }
        if (word == "--from") {
            parsed.from = parseTime(args[++i]);
        } else if (word == "--count") {
            const std::string& text = args[++i];
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), parsed.count);
            if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
                parsed.count == 0) {
                throw BadArguments("bad count '" + text + "': give a whole number above 0");
            }
        } else if (word == "--schedule") {
            parsed.schedule = args[++i];
            parsed.hasSchedule = true;
        } else if (word.starts_with("--") || hasFile) {
            throw BadArguments("unexpected argument '" + word + "'");
        } else {
            parsed.file = word;
            hasFile = true;
        }
    }
    if (hasFile == parsed.hasSchedule) {
        throw BadArguments("give either FILE or --schedule");
    }
    return parsed;
}

}  // namespace

int runNextCommand(std::span<const std::string> args, Session& session) {
    if (isHelp(args)) {
        session.out() << kNextUsage;
        return kExitSuccess;
    }
    try {
        const NextArguments parsed = parseNextArguments(args);
        const TimeValue from = parsed.from.value_or(scheduler::localTimeNow());
        if (parsed.hasSchedule) {
            const taskdoc::Schedule schedule = parseSchedule(parsed.schedule);
            printOccurrences(session.out(), from, parsed.count, [&](TimeValue bound) {
                return scheduler::nextOccurrence(schedule, bound);
            });
        } else {
            const taskdoc::Task task =
                taskdoc::loadTask(taskDocumentPath(session.settings(), parsed.file));
            printOccurrences(session.out(), from, parsed.count, [&](TimeValue bound) {
                return scheduler::nextOccurrence(task, bound);
            });
        }
        return kExitSuccess;
    } catch (const BadArguments& error) {
        session.err() << "bravikctl next: " << error.what() << "\nTry 'bravikctl next --help'.\n";
    } catch (const taskdoc::Task::InvalidFormatException& error) {
        session.err() << "bravikctl next: invalid schedule: " << formatErrorText(error) << '\n';
    } catch (const faults::IFaultBase& fault) {
        session.err() << "bravikctl next: " << consoleFaultText(session.settings(), fault) << '\n';
        return kExitFailure;
    }
    return kExitBadArguments;
}

int runListCommand(std::span<const std::string> args, Session& session) {
    if (isHelp(args)) {
        session.out() << kListUsage;
        return kExitSuccess;
    }
    if (!args.empty()) {
        session.err() << "bravikctl list: takes no arguments\nTry 'bravikctl list --help'.\n";
        return kExitBadArguments;
    }
    std::ostream& out = session.out();
    try {
        taskdoc::TaskStore store(session.settings());
        const TimeValue now = scheduler::localTimeNow();
        std::map<std::string, taskdoc::TaskFile, scheduler::CodeUnitLess> files;
        for (auto& file : store.enumerateTaskFiles()) {
            files.emplace(file.taskName, std::move(file));
        }
        for (const auto& [name, file] : files) {
            const bool enabled = file.state == taskdoc::TaskState::Enabled;
            out << name << '\t' << (enabled ? "enabled" : "disabled") << '\t';
            try {
                const auto document =
                    taskdoc::TaskDocument::open(store.tasksFolder() + "/" + file.fileName);
                const taskdoc::Task task = document.task();
                const TimeValue next = scheduler::nextOccurrence(task, now);
                out << (document.hasReminder() ? "alarm" : "task") << '\t'
                    << (next == scheduler::kNever ? "never" : minuteText(next)) << '\t'
                    << task.appName() << '\n';
            } catch (...) {
                out << "-\terror: "
                    << faults::currentExceptionText(faults::TextRule::AnyException,
                                                    "unexpected error")
                    << "\t-\n";
            }
        }
    } catch (const faults::IFaultBase& fault) {
        session.err() << "bravikctl list: " << faults::faultText(fault) << '\n';
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace bravik::ctl
