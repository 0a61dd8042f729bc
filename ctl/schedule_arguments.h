// schedule_arguments.h - a schedule given on bravikctl's command line, and how its errors read.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "editing/schedule_text.h"
#include "taskdoc/schedule.h"
#include "taskdoc/task.h"

namespace bravik::ctl {

// Arguments a command cannot take; reported with exit code 2.
class BadArguments : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A schedule as editing::parseScheduleText reads it: "minutes=0 hours=7 daysOfWeek=1-5". Throws
// BadArguments for a word that is not NAME=VALUE with a field's NAME, and
// taskdoc::InvalidFieldValue for a value that does not parse.
taskdoc::Schedule parseSchedule(std::string_view text);

// The attributes text of a schedule and the words of a format error, as the editing library
// gives them.
using editing::formatErrorText;
using editing::scheduleAttributesText;

}  // namespace bravik::ctl
