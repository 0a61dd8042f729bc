// log_command.cpp - "bravikctl log": prints the scheduler's error log.
#include "ctl/log_command.h"

#include <cstdio>
#include <ostream>

#include "common/faults.h"
#include "platform/error_log.h"
#include "taskdoc/time_value.h"

namespace bravik::ctl {
namespace {

// Reads the error log at its default path and prints each entry as a line of three fields
// separated by tabs. The time is formatted from its calendar parts, and the message is escaped so
// that its own tabs and line breaks cannot split the line. A fault while reading ends the command
// with the failure code.
constexpr std::string_view kUsage = R"(Usage: bravikctl log

Prints the scheduler's error log ($XDG_STATE_HOME/bravik/log.db), one entry per line,
separated by tabs: the time (YYYY-MM-DDTHH:MM:SS.mmm, local), the kind, and the message with
each line break written as \n, a tab as \t and a backslash as \\. A log that does not exist
yet is empty.

Entries are ordered by the local time they carry, and entries with the same time in the order
they were written. After the clock was set back, or a change of time zone, a newer entry can
therefore come before older ones.

Exit status: 0 on success, 1 when the log cannot be read, 2 for bad arguments.
)";

// The backslash is escaped as well, so that the message can be recovered: a line break becomes \n,
// while a backslash followed by the letter n becomes \\n.
std::string escaped(std::string_view message) {
    std::string text;
    for (const char c : message) {
        switch (c) {
            case '\n':
                text += "\\n";
                break;
            case '\t':
                text += "\\t";
                break;
            case '\\':
                text += "\\\\";
                break;
            default:
                text += c;
        }
    }
    return text;
}

std::string timeText(taskdoc::TimeValue time) {
    const taskdoc::CalendarTime t = taskdoc::toCalendarTime(time);
    // A time such as 2009-03-02T07:30:00.000 takes 23 characters and the closing zero, which
    // leaves room to spare.
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond);
    return text;
}

}  // namespace

int runLogCommand(std::span<const std::string> args, Session& session) {
    if (!args.empty()) {
        if (args[0] == "--help" || args[0] == "-h") {
            session.out() << kUsage;
            return kExitSuccess;
        }
        session.err() << "bravikctl log: takes no arguments\nTry 'bravikctl log --help'.\n";
        return kExitBadArguments;
    }
    try {
        const std::string path = platform::ErrorLog::defaultPath();
        // A log without entries prints nothing and still counts as success.
        for (const auto& entry : platform::ErrorLog::readAll(path)) {
            session.out() << timeText(entry.time) << '\t' << entry.kind << '\t'
                          << escaped(entry.message) << '\n';
        }
    } catch (const faults::IFaultBase& fault) {
        session.err() << "bravikctl log: " << faults::faultText(fault) << '\n';
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace bravik::ctl
