// schedule_text.h - a schedule written as a task document's attributes, for tables of cases.
#pragma once

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "taskdoc/schedule.h"
#include "taskdoc/task.h"

namespace bravik::testsupport {

// A schedule as a task document writes it; an empty text leaves the field at every value.
// Designated initializers name only the fields a case restricts: {.minutes = "0", .hours = "8"}.
struct ScheduleText {
    const char* minutes = "";
    const char* hours = "";
    const char* daysOfWeek = "";
    const char* days = "";
    const char* months = "";
    const char* years = "";
};

// Throws Task::InvalidFormatException as the document reader would.
inline taskdoc::Schedule makeSchedule(const ScheduleText& text) {
    taskdoc::Schedule schedule;
    schedule.setMinutes(std::string_view(text.minutes));
    schedule.setHours(std::string_view(text.hours));
    schedule.setDaysOfWeek(std::string_view(text.daysOfWeek));
    schedule.setDays(std::string_view(text.days));
    schedule.setMonths(std::string_view(text.months));
    schedule.setYears(std::string_view(text.years));
    return schedule;
}

// A task of those schedules, in their order, that starts /usr/bin/true.
inline std::shared_ptr<const taskdoc::Task> makeTask(const std::vector<ScheduleText>& schedules) {
    taskdoc::Task::Schedules list;
    for (const auto& text : schedules) {
        list.push_back(std::make_shared<taskdoc::Schedule>(makeSchedule(text)));
    }
    return std::make_shared<const taskdoc::Task>("/usr/bin/true", "", std::move(list));
}

// The same from one line, "minutes=0 hours=8 daysOfWeek=1-5": the fields in any order, "" for
// every minute. A field that a task document does not have throws std::invalid_argument.
inline taskdoc::Schedule scheduleOf(std::string_view attributes) {
    taskdoc::Schedule schedule;
    std::istringstream words{std::string(attributes)};
    std::string word;
    while (words >> word) {
        const std::size_t equals = word.find('=');
        const std::string field = word.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
        if (field == "minutes") {
            schedule.setMinutes(std::string_view(value));
        } else if (field == "hours") {
            schedule.setHours(std::string_view(value));
        } else if (field == "daysOfWeek") {
            schedule.setDaysOfWeek(std::string_view(value));
        } else if (field == "days") {
            schedule.setDays(std::string_view(value));
        } else if (field == "months") {
            schedule.setMonths(std::string_view(value));
        } else if (field == "years") {
            schedule.setYears(std::string_view(value));
        } else {
            throw std::invalid_argument("unknown field " + field);
        }
    }
    return schedule;
}

// "minutes=0 hours=8 daysOfWeek= days= months= years=", for SCOPED_TRACE.
inline std::string traceOf(const ScheduleText& text) {
    return std::string("minutes=") + text.minutes + " hours=" + text.hours +
           " daysOfWeek=" + text.daysOfWeek + " days=" + text.days + " months=" + text.months +
           " years=" + text.years;
}

}  // namespace bravik::testsupport
