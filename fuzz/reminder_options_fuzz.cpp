// reminder_options_fuzz.cpp - the reminder's arguments, separated by NUL bytes as the kernel
// hands them over. A command line that does not parse is refused with std::logic_error, and the
// run starts whatever it is given.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "reminder/reminder_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace bravik::reminder;
    std::vector<std::string> arguments;
    if (size > 0) {
        arguments = bravik::fuzz::splitInput(
            std::string_view(reinterpret_cast<const char*>(data), size), '\0');
    }
    try {
        const ReminderOptions options = ReminderOptions::parse(arguments);
        const RunStart start = prepareRun(arguments);
        bravik::fuzz::check(start.parameters.noSnooze == options.noSnooze,
                            "the run and the options disagree on snoozing");
        taskNameOf(options.taskPath);
    } catch (const std::logic_error&) {
        const RunStart start = prepareRun(arguments);
        bravik::fuzz::check(start.title.empty() && start.parameters == CreationParameters{},
                            "a command line that does not parse did not give the defaults");
    }
    return 0;
}
