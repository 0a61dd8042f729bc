// core_bench.cpp - what every scheduler pass pays before it decides anything: opening the
// settings store and reading a value, reading task documents, parsing schedule fields.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/settings.h"
#include "platform/file_system.h"
#include "platform/settings_store.h"
#include "taskdoc/schedule.h"
#include "taskdoc/task_document.h"

namespace bravik {

namespace {

using namespace taskdoc;

// A folder of its own for the benchmark's files, removed at exit.
class ScratchFolder {
public:
    // mkdtemp overwrites the six X characters in pattern itself, so after a successful call
    // pattern holds the name of the folder just made. That is why it needs a writable string and
    // not a literal.
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bravik-bench-XXXXXX");
        m_path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string file(const char* name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The folder is made on the first call and shared by all benchmarks here, so a file written by one
// can be read by another.
const ScratchFolder& scratch() {
    static const ScratchFolder folder;
    return folder;
}

// The XML declaration follows the opening delimiter directly, because XML allows nothing before
// it, not even a line break.
constexpr const char* kAlarmDocument = R"xml(<?xml version="1.0"?>
<task appname="/usr/bin/reminder" cmd="-t $(Time) $(Taskpath)">
  <schedules>
    <schedule minutes="30" hours="7" daysOfWeek="1-5"/>
    <schedule minutes="0" hours="9" daysOfWeek="0,6" months="1-6,9-12"/>
  </schedules>
  <reminder sound="/usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga" volume="0">
    <message>Wake up</message>
  </reminder>
</task>
)xml";

void BM_OpenStoreAndReadDword(benchmark::State& state) {
    const std::string path = scratch().file("registry.db");
    // The temporary store is gone at the end of this statement, so the loop opens the file with no
    // other store of this function alive.
    platform::SettingsStore(path).write(settings::Hive::LocalMachine, settings::kBravikKey,
                                        settings::kSnoozeTimeout, settings::Value::dword(300));
    for (auto _ : state) {
        const platform::SettingsStore store(path);
        benchmark::DoNotOptimize(settings::readDword(
            store, settings::Hive::LocalMachine, settings::kBravikKey, settings::kSnoozeTimeout));
    }
}
BENCHMARK(BM_OpenStoreAndReadDword);

// Reads the value that BM_OpenStoreAndReadDword wrote to the same file, so that benchmark has to
// stay registered first. The store is opened outside the loop, leaving only the read in the
// timing.
void BM_ReadDword(benchmark::State& state) {
    const platform::SettingsStore store(scratch().file("registry.db"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(settings::readDword(
            store, settings::Hive::LocalMachine, settings::kBravikKey, settings::kSnoozeTimeout));
    }
}
BENCHMARK(BM_ReadDword);

void BM_LoadTask(benchmark::State& state) {
    const std::string path = scratch().file("Alarm 1.task");
    platform::replaceFile(path, kAlarmDocument);
    for (auto _ : state) {
        benchmark::DoNotOptimize(loadTask(path));
    }
}
BENCHMARK(BM_LoadTask);

void BM_SetMinutesFromText(benchmark::State& state) {
    const char* const kTexts[] = {"0", "0,15,30,45", "0-59", "5-10,20-25,40,41,50-55"};
    const char* text = kTexts[state.range(0)];
    state.SetLabel(text);
    for (auto _ : state) {
        // A new Schedule for each pass keeps the previous parse from influencing this one.
        Schedule schedule;
        schedule.setMinutes(std::string_view(text));
        benchmark::DoNotOptimize(schedule.minutes());
    }
}
// Both ends of DenseRange are included: 0 to 3 are the indexes of the four kTexts entries, so a
// fifth text needs a 4 here.
BENCHMARK(BM_SetMinutesFromText)->DenseRange(0, 3);

}  // namespace

}  // namespace bravik

BENCHMARK_MAIN();
