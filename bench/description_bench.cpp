// description_bench.cpp - what the console's list pays per schedule line: one description, in
// the console's strings and the en_US locale, with the names looked up once.
#include <benchmark/benchmark.h>

#include <string>

#include "common/resource_module.h"
#include "common/xml_document.h"
#include "editing/schedule_description.h"
#include "resources/bravikmc_resources.h"
#include "taskdoc/schedule.h"
#include "taskdoc/task_document.h"

namespace bravik {
namespace {

struct Case {
    const char* label;
    const char* attributes;
};

constexpr Case kCases[] = {
    {"8:00 AM on weekdays", R"(minutes="0" hours="8" daysOfWeek="1-5")"},
    {"minutes and hours lists", R"(minutes="0,30" hours="9-17")"},
    {"weekday names", R"(minutes="0" hours="8" daysOfWeek="1,3,5")"},
    {"single date", R"(minutes="0" hours="8" days="25" months="12" years="2010")"},
    {"all lists", R"(minutes="0,15" hours="8,9,12" daysOfWeek="2,4" days="1-3,10" )"
                  R"(months="1-3,6" years="2008,2010-2012")"},
};

void BM_DescribeSchedule(benchmark::State& state) {
    const Case& c = kCases[state.range(0)];
    // The schedule as the task list gets it: read from a document.
    const auto document =
        xml::XmlDocument::parse(std::string(R"(<task appname="x"><schedules><schedule )") +
                                c.attributes + "/></schedules></task>");
    const taskdoc::Schedule schedule = *taskdoc::readTask(document).schedules().front();
    const resources::ResourceModule strings(resources::bravikmcResources(), "",
                                            resources::SatelliteTag::LanguageIdHex);
    // One describer for every line, as the console's list uses it.
    const editing::ScheduleDescriber describer(strings, {"en_US", "en_US"});
    for (auto _ : state) {
        benchmark::DoNotOptimize(describer.describe(schedule));
    }
    state.SetLabel(c.label);
}
BENCHMARK(BM_DescribeSchedule)->DenseRange(0, std::size(kCases) - 1);

}  // namespace
}  // namespace bravik

BENCHMARK_MAIN();
