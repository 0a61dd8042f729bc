// schedule_text.h - a schedule written as a task document's attributes, for tables of cases.
#pragma once

#include <string>
#include <string_view>

#include "taskdoc/schedule.h"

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

// "minutes=0 hours=8 daysOfWeek= days= months= years=", for SCOPED_TRACE.
inline std::string traceOf(const ScheduleText& text) {
    return std::string("minutes=") + text.minutes + " hours=" + text.hours +
           " daysOfWeek=" + text.daysOfWeek + " days=" + text.days + " months=" + text.months +
           " years=" + text.years;
}

}  // namespace bravik::testsupport
