// schedule_arguments.h - a schedule given on bravikctl's command line, and how its errors read.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "taskdoc/schedule.h"
#include "taskdoc/task.h"

namespace bravik::ctl {

// Arguments a command cannot take; reported with exit code 2.
class BadArguments : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A schedule's attributes as a task document's schedule element holds them, separated by
// spaces: "minutes=0 hours=7 daysOfWeek=1-5"; an empty text is every minute. Throws BadArguments
// for a word that is not NAME=VALUE with NAME one of minutes, hours, daysOfWeek, days, months,
// years, and Task::InvalidFormatException for a value that does not parse.
taskdoc::Schedule parseSchedule(std::string_view text);

// The schedule's attributes as parseSchedule takes them, restricted fields only, in the order a
// task document writes them: "minutes=0 hours=7 daysOfWeek=1-5"; empty for every minute.
std::string scheduleAttributesText(const taskdoc::Schedule& schedule);

// What is wrong with a document or a schedule: "invalid minutes (format error 9)".
std::string formatErrorText(const taskdoc::Task::InvalidFormatException& error);

}  // namespace bravik::ctl
