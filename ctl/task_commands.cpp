// task_commands.cpp - "bravikctl next" and "bravikctl list".
#include "ctl/task_commands.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <functional>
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
#include "scheduler/task_map.h"
#include "taskdoc/occurrence.h"
#include "taskdoc/schedule.h"
#include "taskdoc/task_document.h"
#include "taskdoc/task_store.h"
#include "taskdoc/time_value.h"

namespace bravik::ctl {
namespace {

using taskdoc::TimeValue;

// Answers two questions on the console: when one task document or schedule fires next, and how the
// tasks of the tasks folder stand now. Both commands deal with help first, then check their
// arguments before they read a task, and turn failures into a message on the session's error
// stream and an exit code. The next command reduces a document or a schedule to one search
// function, from which either the text or the JSON is produced. The list command sorts the files
// by name, then opens each one by itself, so that a file that fails becomes a row with its error
// while the others are still listed.
constexpr std::string_view kNextUsage =
    R"(Usage: bravikctl next FILE [--from TIME] [--count N] [--json]
       bravikctl next --schedule 'ATTRIBUTES' [--from TIME] [--count N] [--json]

Prints when a task document, or one schedule, fires next: one occurrence per line as
YYYY-MM-DDTHH:MM+HH:MM, the local time at which it fires and its offset from UTC, then "never"
when there are fewer than N. A time that the clock skips when it goes forward fires at the end
of the gap, and is printed so; one in the hour that it reads twice when it goes back fires once,
in the first of the two, which the offset tells.

With --json: one JSON array of objects {"next": "YYYY-MM-DDTHH:MM+HH:MM"}, one per occurrence
found (fewer than N, or none, when it runs out).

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

constexpr std::string_view kListUsage = R"(Usage: bravikctl list [--json]

Prints every task of the tasks folder, one per line in the order of their names (UTF-16 code
units), separated by tabs: the name, "enabled" or "disabled", "task" or "alarm", the next
occurrence from now (YYYY-MM-DDTHH:MM+HH:MM, the local time at which it fires and its offset
from UTC, as 'bravikctl next' prints it; "never" when it has none, "disabled" for a disabled
one), and the program. A file that cannot be
read is listed as its name, its state, "-", "error: " and the reason, and "-".

With --json: one JSON array of objects, in the same order, each with "name", "state", "kind"
("task" or "alarm"), "next" (as above, or null for never) and "program"; for a file that cannot
be read, "kind", "next" and "program" are null and "error" holds the reason.

Exit status: 0 on success, 1 when the tasks folder cannot be read, 2 for bad arguments.
)";

// Looks at the first argument only. In a later place "--help" is refused as unexpected by
// parseNextArguments, and "-h" would be taken there as the name of a file.
bool isHelp(std::span<const std::string> args) {
    return !args.empty() && (args[0] == "--help" || args[0] == "-h");
}

// Reads exactly digits decimal digits from text at position; advances position.
int readNumber(std::string_view text, std::size_t& position, std::size_t digits) {
    int value = 0;
    const char* begin = text.data() + position;
    // The length is checked first, so that from_chars is never given an end beyond the text.
    // from_chars stops at the first character that is no digit, so "1x" read as two digits ends
    // one character early and is refused.
    if (position + digits > text.size() ||
        std::from_chars(begin, begin + digits, value).ptr != begin + digits) {
        throw BadArguments("bad time '" + std::string(text) +
                           "': give YYYY-MM-DDTHH:MM[:SS[.mmm]]");
    }
    position += digits;
    return value;
}

// Steps over one fixed separator. A text that has ended already gives the same message as a wrong
// character, so parseTime need not check the length before each call.
void expect(std::string_view text, std::size_t& position, char c) {
    if (position >= text.size() || text[position] != c) {
        throw BadArguments("bad time '" + std::string(text) +
                           "': give YYYY-MM-DDTHH:MM[:SS[.mmm]]");
    }
    ++position;
}

// Reads the parts from left to right with one shared position, which readNumber and expect move
// on. The shape is checked here and the calendar only at the end: 2023-02-30T10:00 passes each
// step and is left to toTimeValue. Throws BadArguments for both kinds of error.
TimeValue parseTime(std::string_view text) {
    // Zeroed, so seconds and milliseconds that the text leaves out count as 0.
    taskdoc::CalendarTime time{};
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
    // Seconds are optional, and milliseconds can follow only after seconds, since their test is
    // nested here.
    if (position < text.size()) {
        expect(text, position, ':');
        time.second = readNumber(text, position, 2);
        if (position < text.size()) {
            expect(text, position, '.');
            time.millisecond = readNumber(text, position, 3);
        }
    }
    // What remains after the longest form is an error: in 2024-02-28T23:59:00.1234 the
    // milliseconds take 123 and the 4 is left over.
    if (position != text.size()) {
        throw BadArguments("bad time '" + std::string(text) +
                           "': give YYYY-MM-DDTHH:MM[:SS[.mmm]]");
    }
    // The fault is turned into BadArguments because runNextCommand answers other faults with
    // kExitFailure, while a date that does not exist is a mistake in the arguments.
    try {
        return taskdoc::toTimeValue(time);
    } catch (const faults::IFaultBase&) {
        throw BadArguments("bad time '" + std::string(text) + "': no such date or time");
    }
}

// What the command line of "next" asks for. After parseNextArguments has returned it, exactly one
// of file and schedule has been given, and count is at least 1.
struct NextArguments {
    std::string file;
    std::string schedule;
    // Kept apart from the text, so that --schedule with an empty value still counts as given and
    // goes to parseSchedule.
    bool hasSchedule = false;
    // Empty when --from is absent; runNextCommand then starts from the present local time.
    std::optional<TimeValue> from;
    unsigned long count = 1;
    bool json = false;
};

// One pass over the words, in which options and FILE may come in any order. When an option is
// repeated, the last value stays.
NextArguments parseNextArguments(std::span<const std::string> args) {
    NextArguments parsed;
    bool hasFile = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        const bool takesValue = word == "--from" || word == "--count" || word == "--schedule";
        // Checked before the branches below, which read args[++i] without a test of their own. The
        // next word is taken as the value whatever it looks like, so "--from --json" fails as a
        // bad time.
        if (takesValue && i + 1 >= args.size()) {
            throw BadArguments(word + " needs a value");
        }
        if (word == "--from") {
            parsed.from = parseTime(args[++i]);
        } else if (word == "--count") {
            const std::string& text = args[++i];
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), parsed.count);
            // A count must use up the whole word: "5x" stops before the end, "-5" is no number for
            // an unsigned type, and one too large for unsigned long sets error. Zero is refused
            // separately because it parses well.
            if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
                parsed.count == 0) {
                throw BadArguments("bad count '" + text + "': give a whole number above 0");
            }
        } else if (word == "--schedule") {
            parsed.schedule = args[++i];
            parsed.hasSchedule = true;
        } else if (word == "--json") {
            parsed.json = true;
        } else if (word.starts_with("--") || hasFile) {
            // Reached for an unknown option and for a second file name. A word with a single dash
            // in front is not refused here, but taken as FILE if none was given yet.
            throw BadArguments("unexpected argument '" + word + "'");
        } else {
            parsed.file = word;
            hasFile = true;
        }
    }
    // The two flags are equal when both sources were given and when neither was; both cases are
    // errors.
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
        const TimeValue from = parsed.from.value_or(taskdoc::localTimeNow());
        // Lets the printing code below work the same for a schedule and for a task. The lambdas
        // hold references to the two optionals that follow, so these must stay in this scope for
        // as long as search is called.
        std::function<TimeValue(TimeValue)> search;
        std::optional<taskdoc::Schedule> schedule;
        std::optional<taskdoc::Task> task;
        if (parsed.hasSchedule) {
            schedule = parseSchedule(parsed.schedule);
            search = [&](TimeValue bound) { return taskdoc::nextOccurrence(*schedule, bound); };
        } else {
            task = taskdoc::loadTask(taskDocumentPath(session.settings(), parsed.file));
            search = [&](TimeValue bound) { return taskdoc::nextOccurrence(*task, bound); };
        }
        // Text goes straight to the output; the JSON form below is gathered first.
        if (!parsed.json) {
            printOccurrences(session.out(), from, parsed.count, search);
            return kExitSuccess;
        }
        // The array is built completely before it is written, so a fault during the search leaves
        // no half array on the output.
        std::string objects;
        forEachOccurrence(from, parsed.count, search, [&](const std::string& text) {
            // An empty text adds no object, which is why the array can hold fewer than count
            // entries, or none.
            if (!text.empty()) {
                objects += std::string(objects.empty() ? "" : ",\n") +
                           "  {\"next\": " + jsonString(text) + "}";
            }
        });
        session.out() << (objects.empty() ? "[]\n" : "[\n" + objects + "\n]\n");
        return kExitSuccess;
    } catch (const BadArguments& error) {
        // Bad arguments and an invalid schedule both fall through to the return at the end,
        // kExitBadArguments. Only the handler for the remaining faults returns by itself, with
        // kExitFailure.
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
    const bool json = args.size() == 1 && args[0] == "--json";
    if (!args.empty() && !json) {
        session.err() << "bravikctl list: unexpected argument '" << args[0]
                      << "'\nTry 'bravikctl list --help'.\n";
        return kExitBadArguments;
    }
    std::ostream& out = session.out();
    try {
        taskdoc::TaskStore store(session.settings());
        // Taken once before the loop, so that the rows are all worked out from the same moment,
        // even if reading the files takes a while.
        const TimeValue now = taskdoc::localTimeNow();
        const std::time_t nowInstant = instantOfLocal(now);
        // The map gives the order of the output, whatever order the store enumerates in. Its
        // comparison also decides which names are the same.
        std::map<std::string, taskdoc::TaskFile, scheduler::CodeUnitLess> files;
        for (auto& file : store.enumerateTaskFiles()) {
            // Using file twice in one call is sound: std::move only casts, and the pair copies
            // taskName into its key before it moves file into its value. If two names compare
            // equal, emplace keeps the first.
            files.emplace(file.taskName, std::move(file));
        }
        std::string objects;
        for (const auto& [name, file] : files) {
            const std::string state =
                file.state == taskdoc::TaskState::Enabled ? "enabled" : "disabled";
            std::string kind;
            std::string next;
            std::string program;
            std::string error;
            // The try stands inside the loop, so a file that cannot be opened or searched costs
            // only its own row. A text left in error marks that row as failed further down.
            try {
                const auto document =
                    taskdoc::TaskDocument::open(store.tasksFolder() + "/" + file.fileName);
                const taskdoc::Task task = document.task();
                const TimeValue occurrence = taskdoc::nextOccurrence(task, now);
                // Set only after the document has been read and the search has returned; a failure
                // before this point leaves kind, next and program empty.
                kind = document.hasReminder() ? "alarm" : "task";
                if (occurrence != taskdoc::kNever && file.state == taskdoc::TaskState::Enabled) {
                    next = firingText(occurrence, nowInstant);
                }
                program = task.appName();
            } catch (...) {
                // Must be called inside the handler, since it works from the exception being
                // handled at that moment.
                error = faults::currentExceptionText(faults::TextRule::AnyException,
                                                     "unexpected error");
            }
            if (!json) {
                out << name << '\t' << state << '\t';
                if (error.empty()) {
                    // The state is tested before next, because next is empty for a disabled task
                    // as well as for one that never fires again.
                    const bool enabled = file.state == taskdoc::TaskState::Enabled;
                    out << kind << '\t'
                        << (!enabled       ? "disabled"
                            : next.empty() ? "never"
                                           : next)
                        << '\t' << program << '\n';
                } else {
                    out << "-\terror: " << error << "\t-\n";
                }
                continue;
            }
            // Here an empty text means that there is no value, and JSON shows that as null instead
            // of "".
            const auto orNull = [](const std::string& text) {
                return text.empty() ? std::string("null") : jsonString(text);
            };
            // For the program it is error that decides, not an empty text, so a readable task with
            // an empty program name gives "" and not null. The "error" key appears only in the
            // objects of files that failed.
            objects += std::string(objects.empty() ? "" : ",\n") +
                       "  {\"name\": " + jsonString(name) + ", \"state\": " + jsonString(state) +
                       ", \"kind\": " + orNull(kind) + ", \"next\": " + orNull(next) +
                       ", \"program\": " + (error.empty() ? jsonString(program) : "null") +
                       (error.empty() ? "" : ", \"error\": " + jsonString(error)) + "}";
        }
        if (json) {
            out << (objects.empty() ? "[]\n" : "[\n" + objects + "\n]\n");
        }
    } catch (const faults::IFaultBase& fault) {
        // Reached by faults from outside the loop's own try, such as those of opening the store or
        // enumerating it. Files that cannot be read do not lead here, so a list with error rows
        // still ends with kExitSuccess.
        session.err() << "bravikctl list: " << faults::faultText(fault) << '\n';
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace bravik::ctl
