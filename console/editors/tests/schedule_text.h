// schedule_text.h - schedules of the editor tests written as document attributes.
#pragma once

#include <sstream>
#include <string>

#include "taskdoc/schedule.h"

namespace bravik::console::testing {

// "minutes=0 hours=8 daysOfWeek=1-5": the fields as a task document writes them; "" is every
// minute.
inline taskdoc::Schedule scheduleOf(const std::string& text) {
    taskdoc::Schedule schedule;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        const std::size_t equals = word.find('=');
        const std::string field = word.substr(0, equals);
        const std::string value = word.substr(equals + 1);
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

}  // namespace bravik::console::testing
