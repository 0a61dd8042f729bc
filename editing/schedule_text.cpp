// schedule_text.cpp - schedules written as attributes, and the words of their errors.
#include "editing/schedule_text.h"

#include <algorithm>

#include "taskdoc/schedule_fields.h"

namespace bravik::editing {
namespace {

std::string fieldNames() {
    std::string names;
    for (const auto& field : taskdoc::scheduleFields()) {
        if (!names.empty()) {
            names += ", ";
        }
        names += field.name;
    }
    return names;
}

}  // namespace

taskdoc::Schedule parseScheduleText(std::string_view text) {
    taskdoc::Schedule schedule;
    std::size_t position = 0;
    while (position < text.size()) {
        // Spaces are skipped one at a time, so leading, trailing and repeated ones produce no
        // empty words.
        if (text[position] == ' ') {
            ++position;
            continue;
        }
        // The last word has no space after it; find then returns npos, which min turns into the
        // end of the text.
        const std::size_t end = std::min(text.find(' ', position), text.size());
        const std::string_view word = text.substr(position, end - position);
        position = end;
        // The first equals sign splits the word, and any later one belongs to the value. A word
        // without one gets a null field and so shares the error for an unknown name.
        const std::size_t equals = word.find('=');
        const taskdoc::ScheduleField* field =
            equals == std::string_view::npos ? nullptr
                                             : taskdoc::scheduleFieldNamed(word.substr(0, equals));
        if (!field) {
            throw BadScheduleWord("bad schedule attribute '" + std::string(word) +
                                  "': give NAME=VALUE with NAME one of " + fieldNames());
        }
        taskdoc::setField(schedule, *field, word.substr(equals + 1));
    }
    return schedule;
}

std::string scheduleAttributesText(const taskdoc::Schedule& schedule) {
    const unsigned kinds = taskdoc::fieldKinds(schedule);
    std::string text;
    for (const auto& field : taskdoc::scheduleFields()) {
        // Leaving out an unrestricted field loses nothing, because parseScheduleText starts from a
        // default Schedule, where every field not named stays unrestricted.
        if (taskdoc::fieldKind(kinds, field.shift) == taskdoc::kEveryValue) {
            continue;
        }
        if (!text.empty()) {
            text += ' ';
        }
        text.append(field.name).append("=").append(field.print(schedule));
    }
    return text;
}

std::string formatErrorText(const taskdoc::Task::InvalidFormatException& error) {
    // An error code that belongs to no field has no name or value range to show, so its own text
    // is used.
    const taskdoc::ScheduleField* field = taskdoc::scheduleFieldOf(error.code());
    if (!field) {
        return error.what();
    }
    std::string text = "invalid " + std::string(field->name);
    // The pointer form of the cast gives null for an error that carries no value; the text then
    // reads "invalid minutes: 0 to 59".
    if (const auto* withValue = dynamic_cast<const taskdoc::InvalidFieldValue*>(&error)) {
        text += " '" + withValue->value() + "'";
    }
    return text + ": " + std::string(field->values);
}

}  // namespace bravik::editing
