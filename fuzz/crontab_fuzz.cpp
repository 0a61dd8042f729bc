// crontab_fuzz.cpp - a crontab as bravikctl import-crontab reads it, and the whole input as one
// cron command. A crontab either reads or is refused with its line, each entry with one schedule
// or two; every command becomes a program and a command line in which the scheduler finds no
// macro, so that it passes the words on unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ctl/crontab.h"
#include "fuzz/fuzz_check.h"
#include "platform/command_line.h"
#include "scheduler/task_launch.h"
#include "taskdoc/time_value.h"

namespace {

using bravik::fuzz::check;

void checkCommand(const bravik::ctl::CronCommand& converted) {
    check(!converted.program.empty(), "a command has no program");
    const std::vector<std::string> words =
        bravik::platform::splitCommandLine(converted.commandLine);
    if (converted.commandLine.find('$') != std::string::npos) {
        const std::string expanded = bravik::scheduler::expandCommandLine(
            converted.commandLine, "/home/u/cron-1.task",
            bravik::taskdoc::toTimeValue({2009, 3, 2, 7, 30}), "en_US");
        check(bravik::platform::splitCommandLine(expanded) == words,
              "the scheduler finds a macro in a converted command");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkCommand(bravik::ctl::convertCronCommand(text));
    try {
        for (const auto& entry : bravik::ctl::readCrontab(text)) {
            if (!entry.skipReason.empty()) {
                continue;
            }
            check(entry.schedules.size() == 1 || entry.schedules.size() == 2,
                  "an entry has neither one schedule nor two");
            checkCommand({entry.program, entry.commandLine});
        }
    } catch (const bravik::ctl::CrontabError&) {
    }
    return 0;
}
