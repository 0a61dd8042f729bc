// occurrence_bench.cpp - the occurrence search over the shared benchmark schedules and bounds.
//
// The inputs are read at run time from the folder named by BRAVIK_BENCH_INPUTS, by default the
// shared benchmark folder beside the repository: schedules.tsv (one schedule a line, its fields as
// document attributes, "*" for an absent one) and bounds.txt (Unix seconds, read as the calendar
// fields of UTC and used as local wall-clock bounds).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "taskdoc/occurrence.h"
#include "taskdoc/schedule.h"
#include "taskdoc/time_value.h"

namespace bravik {

namespace {

using taskdoc::TimeValue;

// Seconds from 1601-01-01 to 1970-01-01.
constexpr TimeValue kSecondsTo1970 = 11'644'473'600;

// One row of the table; the id ends up in the benchmark's name.
struct NamedSchedule {
    std::string id;
    taskdoc::Schedule schedule;
};

std::string inputFolder() {
    const char* folder = std::getenv("BRAVIK_BENCH_INPUTS");
    // A variable that is set but empty counts as unset.
    return folder != nullptr && *folder != '\0' ? folder : BRAVIK_SHARED_BENCH;
}

// Adjacent tabs give an empty field between them, but a tab at the end of the line adds none:
// "a\t\tb" gives three fields, "a\t" only one.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream stream(line);
    for (std::string field; std::getline(stream, field, '\t');) {
        fields.push_back(field);
    }
    return fields;
}

std::vector<NamedSchedule> readSchedules(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    // A file that is missing and one that is empty both end here with no schedules, which main
    // reports.
    if (!std::getline(file, line)) {
        return {};
    }
    const std::vector<std::string> header = splitTabs(line);
    // Columns are found by header name, so their order is free and extra ones are ignored; a
    // missing one throws before any row is read.
    const auto column = [&](std::string_view name) {
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (header[i] == name) {
                return i;
            }
        }
        throw std::runtime_error(path + ": no column " + std::string(name));
    };
    const std::size_t id = column("id"), minutes = column("min"), hours = column("hour"),
                      days = column("dom"), months = column("mon"), daysOfWeek = column("dow"),
                      years = column("years");
    std::vector<NamedSchedule> schedules;
    while (std::getline(file, line)) {
        const std::vector<std::string> fields = splitTabs(line);
        // Skips blank and short rows. It also keeps the indexing below in range, since every
        // column index is less than header.size().
        if (fields.size() < header.size()) {
            continue;
        }
        // The views point into fields, so they may be used only while this row is being handled.
        const auto text = [&](std::size_t i) {
            return fields[i] == "*" ? std::string_view() : std::string_view(fields[i]);
        };
        NamedSchedule named{fields[id], {}};
        named.schedule.setMinutes(text(minutes));
        named.schedule.setHours(text(hours));
        named.schedule.setDays(text(days));
        named.schedule.setMonths(text(months));
        named.schedule.setDaysOfWeek(text(daysOfWeek));
        named.schedule.setYears(text(years));
        schedules.push_back(std::move(named));
    }
    return schedules;
}

// Reading stops at the end of the file or at the first token that is not a number; the bounds
// before it are kept. A missing file gives an empty list.
std::vector<TimeValue> readBounds(const std::string& path) {
    std::ifstream file(path);
    std::vector<TimeValue> bounds;
    for (std::uint64_t seconds = 0; file >> seconds;) {
        // The shift to 1601 is in seconds, so it comes before the scaling to ticks: an input of 0
        // becomes 11,644,473,600 seconds' worth of ticks, the start of 1970.
        bounds.push_back((seconds + kSecondsTo1970) * taskdoc::kTicksPerSecond);
    }
    return bounds;
}

// One iteration searches from every bound, so the time reported per iteration covers the whole
// list and grows with it.
void BM_NextOccurrence(benchmark::State& state, const taskdoc::Schedule& schedule,
                       const std::vector<TimeValue>& bounds) {
    for (auto _ : state) {
        for (const TimeValue bound : bounds) {
            benchmark::DoNotOptimize(taskdoc::nextOccurrence(schedule, bound));
        }
    }
    const auto calls =
        static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bounds.size());
    state.SetItemsProcessed(calls);
    // The rate is calls per second, and kInvert turns it into seconds per call: 1,000 iterations
    // over 50 bounds are 50,000 calls, and if they take 0.01 s the counter shows 200 ns.
    state.counters["per_call"] = benchmark::Counter(
        static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

}  // namespace bravik

int main(int argc, char** argv) {
    using namespace bravik;
    const std::string folder = inputFolder();
    // The inputs are read before anything is registered, because the ids in them name the
    // benchmarks.
    static const std::vector<NamedSchedule> schedules = readSchedules(folder + "/schedules.tsv");
    static const std::vector<taskdoc::TimeValue> bounds = readBounds(folder + "/bounds.txt");
    // Without bounds the loop would make no calls, and per_call would have nothing to divide by.
    if (schedules.empty() || bounds.empty()) {
        std::cerr << "occurrence_bench: no schedules or bounds in " << folder
                  << " (set BRAVIK_BENCH_INPUTS)\n";
        return 1;
    }
    for (const NamedSchedule& named : schedules) {
        benchmark::RegisterBenchmark(("BM_NextOccurrence/" + named.id).c_str(), BM_NextOccurrence,
                                     named.schedule, bounds);
    }
    // Schedules without any occurrence: the search has to see that no later year can match,
    // without walking to the end of the calendar.
    static const auto noOccurrence = [] {
        std::vector<NamedSchedule> list(2);
        list[0].id = "February30";
        // February has at most 29 days, so day 30 never comes in any year.
        list[0].schedule.setDays(std::string_view("30"));
        list[0].schedule.setMonths(std::string_view("2"));
        list[1].id = "April31June31Mondays";
        // April and June end on the 30th, so no date passes the day and month fields, whatever the
        // weekday field asks for.
        list[1].schedule.setDays(std::string_view("31"));
        list[1].schedule.setMonths(std::string_view("4,6"));
        list[1].schedule.setDaysOfWeek(std::string_view("1"));
        return list;
    }();
    // Runs the same function over the same bounds; the separate name prefix lets a filter pick
    // these cases alone.
    for (const NamedSchedule& named : noOccurrence) {
        benchmark::RegisterBenchmark(("BM_NoOccurrence/" + named.id).c_str(), BM_NextOccurrence,
                                     named.schedule, bounds);
    }
    // Initialize takes the library's own flags out of argv, so whatever the next check still finds
    // is a mistyped or unknown argument and ends the run before any measuring.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
