// schedule_fields_fuzz.cpp - six field texts, one a line (minutes, hours, days of the week, days,
// months, years). Whatever parses must print as the document writes it, parse back to the same
// schedule and print the same text again: a saved schedule reads back unchanged.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "taskdoc/schedule.h"

namespace {

using bravik::fuzz::check;
using namespace bravik::taskdoc;

using Texts = std::array<std::string, 6>;

Schedule parse(const Texts& texts) {
    Schedule schedule;
    schedule.setMinutes(std::string_view(texts[0]));
    schedule.setHours(std::string_view(texts[1]));
    schedule.setDaysOfWeek(std::string_view(texts[2]));
    schedule.setDays(std::string_view(texts[3]));
    schedule.setMonths(std::string_view(texts[4]));
    schedule.setYears(std::string_view(texts[5]));
    return schedule;
}

Texts print(const Schedule& schedule) {
    const auto mask = [](std::uint64_t value) {
        return formatValueSet(value, kDocumentSeparators, printNumber);
    };
    return {mask(schedule.minutes()),    mask(schedule.hours()), mask(schedule.daysOfWeek()),
            mask(schedule.days()),       mask(schedule.months()),
            formatYears(schedule.years(), kDocumentSeparators, printNumber)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto lines = bravik::fuzz::splitInput(
        std::string_view(reinterpret_cast<const char*>(data), size), '\n');
    Texts texts;
    for (std::size_t i = 0; i < texts.size() && i < lines.size(); ++i) {
        texts[i] = lines[i];
    }
    Schedule schedule;
    try {
        schedule = parse(texts);
    } catch (const Task::InvalidFormatException&) {
        return 0;
    }
    const Texts printed = print(schedule);
    Schedule reread;
    try {
        reread = parse(printed);
    } catch (const Task::InvalidFormatException&) {
        check(false, "a printed schedule does not parse");
    }
    check(reread == schedule, "a printed schedule parses to another schedule");
    check(print(reread) == printed, "a printed schedule prints differently after a round trip");
    return 0;
}
