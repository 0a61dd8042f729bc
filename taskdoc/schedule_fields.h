// schedule_fields.h - the six fields of a schedule as task documents, bravikctl and the error
// texts name them: one table.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "taskdoc/schedule.h"
#include "taskdoc/task.h"

namespace bravik::taskdoc {

// One field: its attribute name in a task document (and in bravikctl's --schedule words), its
// kind's place in fieldKinds, the format error of a value it refuses, the values it takes in
// words for that error, and how its text is set and printed.
struct ScheduleField {
    std::string_view name;
    FieldShift shift;
    Task::FormatError formatError;
    std::string_view values;
    void (Schedule::*set)(std::string_view text);
    std::string (*print)(const Schedule& schedule);
};

// In the order a document writes them: minutes, hours, daysOfWeek, days, months, years. A
// document is read in the reverse order, so that when several values are wrong the years decide
// the error code.
const std::array<ScheduleField, 6>& scheduleFields();

// A field's value that does not parse, with the value as it was written, so that an error text
// can show it. Thrown where the value is known (a document's attribute, a --schedule word); a
// catch of Task::InvalidFormatException catches it too.
class InvalidFieldValue : public Task::InvalidFormatException {
public:
    InvalidFieldValue(int code, std::string_view value)
        : Task::InvalidFormatException(code), m_value(value) {}
    const std::string& value() const { return m_value; }

private:
    std::string m_value;
};

// Sets the field from text, throwing InvalidFieldValue with text when it does not parse.
void setField(Schedule& schedule, const ScheduleField& field, std::string_view text);

// The field of that attribute name, or of that format error; null for none.
const ScheduleField* scheduleFieldNamed(std::string_view name);
const ScheduleField* scheduleFieldOf(int formatError);

}  // namespace bravik::taskdoc
