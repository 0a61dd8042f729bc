// schedule_arguments.cpp - schedules from the command line.
#include "ctl/schedule_arguments.h"

#include <algorithm>
#include <iterator>

namespace bravik::ctl {

std::string formatErrorText(const taskdoc::Task::InvalidFormatException& error) {
    static constexpr const char* kFields[] = {"",       "",     "",           "",      "years",
                                              "months", "days", "daysOfWeek", "hours", "minutes"};
    const int code = error.code();
    if (code >= taskdoc::Task::kBadYears && code <= taskdoc::Task::kBadMinutes) {
        return std::string("invalid ") + kFields[code] + " (format error " + std::to_string(code) +
               ")";
    }
    return error.what();
}

taskdoc::Schedule parseSchedule(std::string_view text) {
    using Setter = void (taskdoc::Schedule::*)(std::string_view);
    static constexpr struct {
        std::string_view name;
        Setter set;
    } kAttributes[] = {
        {"minutes", &taskdoc::Schedule::setMinutes},       {"hours", &taskdoc::Schedule::setHours},
        {"daysOfWeek", &taskdoc::Schedule::setDaysOfWeek}, {"days", &taskdoc::Schedule::setDays},
        {"months", &taskdoc::Schedule::setMonths},         {"years", &taskdoc::Schedule::setYears},
    };
    taskdoc::Schedule schedule;
    std::size_t position = 0;
    while (position < text.size()) {
        if (text[position] == ' ') {
            ++position;
            continue;
        }
        const std::size_t end = std::min(text.find(' ', position), text.size());
        const std::string_view word = text.substr(position, end - position);
        position = end;
        const std::size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        const auto* attribute =
            std::find_if(std::begin(kAttributes), std::end(kAttributes),
                         [&](const auto& candidate) { return candidate.name == name; });
        if (equals == std::string_view::npos || attribute == std::end(kAttributes)) {
            throw BadArguments("bad schedule attribute '" + std::string(word) +
                               "': give NAME=VALUE with NAME one of minutes, hours, "
                               "daysOfWeek, days, months, years");
        }
        (schedule.*(attribute->set))(word.substr(equals + 1));
    }
    return schedule;
}

std::string scheduleAttributesText(const taskdoc::Schedule& schedule) {
    using namespace taskdoc;
    const unsigned kinds = fieldKinds(schedule);
    std::string text;
    const auto add = [&](std::string_view name, FieldShift field, const auto& format) {
        if (fieldKind(kinds, field) == kEveryValue) {
            return;
        }
        if (!text.empty()) {
            text += ' ';
        }
        text.append(name).append("=").append(format());
    };
    const auto mask = [&](std::uint64_t bits) {
        return [bits] { return formatValueSet(bits, kDocumentSeparators, printNumber); };
    };
    add("minutes", kMinutesShift, mask(schedule.minutes()));
    add("hours", kHoursShift, mask(schedule.hours()));
    add("daysOfWeek", kDaysOfWeekShift, mask(schedule.daysOfWeek()));
    add("days", kDaysShift, mask(schedule.days()));
    add("months", kMonthsShift, mask(schedule.months()));
    add("years", kYearsShift,
        [&] { return formatYears(schedule.years(), kDocumentSeparators, printNumber); });
    return text;
}

}  // namespace bravik::ctl
