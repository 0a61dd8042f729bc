// schedule_description_fuzz.cpp - the sentence of a random schedule in one of a few locales, or in
// a locale named by the input. A description is a sentence or a fault, never a crash.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/faults.h"
#include "editing/schedule_description.h"
#include "fuzz/fuzz_check.h"
#include "resources/bravikmc_resources.h"
#include "taskdoc/schedule.h"

namespace {

using namespace bravik;
using taskdoc::Schedule;

// Locales of other scripts, week starts, clock and date orders.
constexpr const char* kLocales[] = {"en_US", "de_DE", "ja_JP", "ar_EG", "fa_IR",
                                    "he_IL", "th_TH", "ko_KR", "en_GB", "root"};

// A field set to the input's value within every, or left at every value when that is none.
template <typename Mask>
Mask fieldMask(FuzzedDataProvider& input, Mask every) {
    const Mask mask = input.ConsumeIntegral<Mask>() & every;
    return mask != 0 ? mask : every;
}

std::string pickLocale(FuzzedDataProvider& input) {
    const std::size_t choice = input.ConsumeIntegralInRange<std::size_t>(0, std::size(kLocales));
    return choice < std::size(kLocales) ? kLocales[choice] : input.ConsumeRandomLengthString(40);
}

Schedule randomSchedule(FuzzedDataProvider& input) {
    Schedule schedule;
    // Each field is restricted only when the input says so, so that all kinds of fields meet.
    if (input.ConsumeBool()) {
        schedule.setMinutes(fieldMask(input, taskdoc::kAllMinutes));
    }
    if (input.ConsumeBool()) {
        schedule.setHours(fieldMask(input, taskdoc::kAllHours));
    }
    if (input.ConsumeBool()) {
        schedule.setDaysOfWeek(fieldMask(input, taskdoc::kAllDaysOfWeek));
    }
    if (input.ConsumeBool()) {
        schedule.setDays(fieldMask(input, taskdoc::kAllDays));
    }
    if (input.ConsumeBool()) {
        schedule.setMonths(fieldMask(input, taskdoc::kAllMonths));
    }
    taskdoc::YearRanges years;
    for (unsigned count = input.ConsumeIntegralInRange(0u, 4u); count > 0; --count) {
        const auto a = input.ConsumeIntegral<std::uint16_t>();
        const auto b = input.ConsumeIntegral<std::uint16_t>();
        years.add({std::min(a, b), std::max(a, b)});
    }
    schedule.setYears(years);
    return schedule;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const resources::ResourceModule strings(resources::bravikmcResources(), "",
                                                   resources::SatelliteTag::LanguageIdHex);
    FuzzedDataProvider input(data, size);
    const Schedule schedule = randomSchedule(input);
    std::string interfaceLocale = pickLocale(input);
    std::string userLocale = pickLocale(input);
    const editing::ScheduleDescriber describer(strings, {interfaceLocale, userLocale});
    try {
        const std::string text = describer.describe(schedule);
        fuzz::check(!text.empty(), "an empty description");
    } catch (const faults::W32Fault&) {
        // A date that does not exist, or a locale that cannot be used.
    }
    return 0;
}
