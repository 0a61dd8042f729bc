// description_bench.cpp - what the console's list pays per schedule line: one description, in
// the console's strings and the en_US locale, with the names looked up once.
#include <benchmark/benchmark.h>

#include <string_view>

#include "common/resource_module.h"
#include "console/core/schedule_description.h"
#include "resources/bravikmc_resources.h"
#include "taskdoc/schedule.h"

namespace bravik {
namespace {

struct Case {
    const char* label;
    const char* minutes;
    const char* hours;
    const char* daysOfWeek;
    const char* days;
    const char* months;
    const char* years;
};

constexpr Case kCases[] = {
    {"8:00 AM on weekdays", "0", "8", "1-5", "", "", ""},
    {"minutes and hours lists", "0,30", "9-17", "", "", "", ""},
    {"weekday names", "0", "8", "1,3,5", "", "", ""},
    {"single date", "0", "8", "", "25", "12", "2010"},
    {"all lists", "0,15", "8,9,12", "2,4", "1-3,10", "1-3,6", "2008,2010-2012"},
};

void BM_DescribeSchedule(benchmark::State& state) {
    const Case& c = kCases[state.range(0)];
    taskdoc::Schedule schedule;
    schedule.setMinutes(std::string_view(c.minutes));
    schedule.setHours(std::string_view(c.hours));
    schedule.setDaysOfWeek(std::string_view(c.daysOfWeek));
    schedule.setDays(std::string_view(c.days));
    schedule.setMonths(std::string_view(c.months));
    schedule.setYears(std::string_view(c.years));
    const resources::ResourceModule strings(resources::bravikmcResources(), "",
                                            resources::SatelliteTag::LanguageIdHex);
    // One describer for every line, as the console's list uses it.
    const console::ScheduleDescriber describer(strings, {"en_US", "en_US"});
    for (auto _ : state) {
        benchmark::DoNotOptimize(describer.describe(schedule));
    }
    state.SetLabel(c.label);
}
BENCHMARK(BM_DescribeSchedule)->DenseRange(0, std::size(kCases) - 1);

}  // namespace
}  // namespace bravik

BENCHMARK_MAIN();
