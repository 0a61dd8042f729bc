// schedule_text.h - a schedule written as its attributes, as bravikctl takes and prints it, and
// the words of a schedule value that does not parse.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "taskdoc/schedule.h"
#include "taskdoc/task.h"

namespace bravik::editing {

// A word of a schedule text that is not NAME=VALUE with a field's NAME; what() says so.
class BadScheduleWord : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A schedule's attributes as a task document's schedule element holds them (the names of
// taskdoc::scheduleFields), separated by spaces: "minutes=0 hours=7 daysOfWeek=1-5"; an empty
// text is every minute. Throws BadScheduleWord for a word that is not NAME=VALUE, and
// taskdoc::InvalidFieldValue for a value that does not parse.
taskdoc::Schedule parseScheduleText(std::string_view text);

// The schedule's attributes as parseScheduleText takes them, restricted fields only, in the order
// a task document writes them: "minutes=0 hours=7 daysOfWeek=1-5"; empty for every minute.
std::string scheduleAttributesText(const taskdoc::Schedule& schedule);

// What is wrong with a document or a schedule, naming the field, the value when it is known, and
// the values the field takes: "invalid minutes '60': 0 to 59"; a document's other errors as
// their what().
std::string formatErrorText(const taskdoc::Task::InvalidFormatException& error);

}  // namespace bravik::editing
