// crontab.h - a user's crontab read into tasks that keep its meaning.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "taskdoc/task.h"

namespace bravik::ctl {

// One entry of a crontab: the task that runs it, or why there can be none.
struct CrontabEntry {
    // The entry's line number in the input, from 1.
    int line = 0;
    // The task's schedules: one, or two when cron runs the entry on either its days of the month
    // or its days of the week. Empty when the entry is skipped.
    taskdoc::Task::Schedules schedules;
    std::string program;
    std::string commandLine;
    // Why the entry cannot be a task (@reboot); empty for a task.
    std::string skipReason;
};

// A line that is no crontab line.
class CrontabError : public std::runtime_error {
public:
    CrontabError(int line, const std::string& reason)
        : std::runtime_error("line " + std::to_string(line) + ": " + reason), m_line(line) {}
    int line() const { return m_line; }

private:
    int m_line;
};

// The entries of a crontab in the user format, in their order; comments, blank lines and
// environment settings are left out. Throws CrontabError for the first line that does not
// parse.
std::vector<CrontabEntry> readCrontab(std::string_view text);

// How a task runs a cron command as cron does (with /bin/sh -c and the text after an unescaped %
// as its standard input): a command without shell syntax as its program and arguments, any other
// through /bin/sh. The command line splits back into exactly those words, and holds no text that
// the scheduler would take for a macro.
struct CronCommand {
    std::string program;
    std::string commandLine;
};
CronCommand convertCronCommand(std::string_view command);

}  // namespace bravik::ctl
