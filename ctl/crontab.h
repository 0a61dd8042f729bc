// crontab.h - a user's crontab read into tasks that keep its meaning.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "taskdoc/task.h"

namespace bravik::ctl {

// One entry of a crontab: the task that runs it, or why there can be none; or an environment
// setting that cannot be kept, with the reason.
struct CrontabEntry {
    // The entry's line number in the input, from 1.
    int line = 0;
    // The task's schedules: one, or two when cron runs the entry on either its days of the month
    // or its days of the week. Empty when the entry is skipped.
    taskdoc::Task::Schedules schedules;
    std::string program;
    std::string commandLine;
    // Why the entry, or the environment setting, cannot be a task or be kept (@reboot, another
    // user's entry, a program found nowhere, MAILTO=); empty for a task.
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

// How a crontab is read.
struct CrontabFormat {
    // The system format (/etc/crontab, /etc/cron.d/*): a user name after the time fields. An
    // entry for another user than user is skipped with the reason.
    bool system = false;
    std::string user;
    // Whether a word names a user account: a crontab all of whose entries have one after their
    // time fields is in the system format, which a reading in the user format refuses (the
    // command would begin with the name). None: every crontab is taken as written.
    std::function<bool(std::string_view)> isUserName;
};

// The entries of a crontab in their order; comments and blank lines are left out.
// Environment settings apply to the entries after them: PATH= finds the program of each entry
// that names none with a '/' in its folders (an entry whose program is in none of them is
// skipped with the reason) and is the PATH of the shell that runs a shell command; SHELL= is the
// program that runs shell commands. Any other setting cannot be kept and comes back as a
// skipped entry for its line, with the reason. Throws CrontabError for the first line that does
// not parse.
std::vector<CrontabEntry> readCrontab(std::string_view text, const CrontabFormat& format = {});

// How a task runs a cron command as cron does (with /bin/sh -c and the text after an unescaped %
// as its standard input): a command without shell syntax as its program and arguments, any other
// through /bin/sh. The command line splits back into exactly those words, and holds no text that
// the scheduler would take for a macro.
struct CronCommand {
    std::string program;
    std::string commandLine;
};
// shell runs a command with shell syntax; a path, when not empty, is its PATH.
CronCommand convertCronCommand(std::string_view command, std::string_view shell = "/bin/sh",
                               std::string_view path = {});

}  // namespace bravik::ctl
