// schedule_fields.cpp - the table of a schedule's fields.
#include "taskdoc/schedule_fields.h"

namespace bravik::taskdoc {
namespace {

// Taking the getter as a template argument makes each instantiation an ordinary function, whose
// address fits the print pointer in ScheduleField.
template <auto Getter>
std::string printMask(const Schedule& schedule) {
    return formatValueSet((schedule.*Getter)(), kDocumentSeparators, printNumber);
}

std::string printYears(const Schedule& schedule) {
    return formatYears(schedule.years(), kDocumentSeparators, printNumber);
}

// Row order matters: writeSchedule walks it forwards and readSchedules backwards, so a schedule
// with bad minutes and bad years reports 4, not 9. A missing row would still compile, leaving null
// set and print pointers.
const std::array<ScheduleField, 6> kFields = {{
    {"minutes", kMinutesShift, Task::kBadMinutes, "0 to 59", &Schedule::setMinutes,
     &printMask<&Schedule::minutes>},
    {"hours", kHoursShift, Task::kBadHours, "0 to 23", &Schedule::setHours,
     &printMask<&Schedule::hours>},
    {"daysOfWeek", kDaysOfWeekShift, Task::kBadDaysOfWeek, "0 to 7, Sunday 0 or 7 but not both",
     &Schedule::setDaysOfWeek, &printMask<&Schedule::daysOfWeek>},
    {"days", kDaysShift, Task::kBadDays, "1 to 31", &Schedule::setDays,
     &printMask<&Schedule::days>},
    {"months", kMonthsShift, Task::kBadMonths, "1 to 12", &Schedule::setMonths,
     &printMask<&Schedule::months>},
    {"years", kYearsShift, Task::kBadYears, "0 to 65535", &Schedule::setYears, &printYears},
}};

}  // namespace

const std::array<ScheduleField, 6>& scheduleFields() {
    return kFields;
}

void setField(Schedule& schedule, const ScheduleField& field, std::string_view text) {
    try {
        (schedule.*field.set)(text);
    } catch (const InvalidFieldValue&) {
        // This handler has to precede the next one, which would also catch the derived type and
        // replace the value it carries with the whole text.
        throw;
    } catch (const Task::InvalidFormatException& error) {
        throw InvalidFieldValue(error.code(), text);
    }
}

const ScheduleField* scheduleFieldNamed(std::string_view name) {
    for (const auto& field : kFields) {
        if (field.name == name) {
            return &field;
        }
    }
    return nullptr;
}

// Code 8 gives the hours row; 0, 1 and 2 match no row and give null.
const ScheduleField* scheduleFieldOf(int formatError) {
    for (const auto& field : kFields) {
        if (field.formatError == formatError) {
            return &field;
        }
    }
    return nullptr;
}

}  // namespace bravik::taskdoc
