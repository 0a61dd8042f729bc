// companion_launch.cpp - the paths of the scheduler and the reminder, and their starts.
#include "editing/companion_launch.h"

#include <string_view>

#include "platform/process_start.h"
#include "platform/user_folders.h"

namespace bravik::editing {
namespace {

// The buffers the path values were read into, in bytes: UTF-16 code units and a terminator.
constexpr std::size_t kSchedulerPathBytes = 544;
constexpr std::size_t kReminderPathBytes = 546;

constexpr std::string_view kSchedulerProgram = "bravikm";
constexpr std::string_view kReminderProgram = "reminder";

std::string programPath(const settings::Reader& settings, std::string_view valueName,
                        std::size_t bufferBytes, std::string_view program) {
    if (auto path = settings::readString(settings, settings::Hive::LocalMachine,
                                         settings::kBravikKey, valueName, bufferBytes);
        path && !path->empty()) {
        return *std::move(path);
    }
    // The programs are installed side by side.
    const std::string console = platform::modulePath();
    return console.substr(0, console.rfind('/') + 1) + std::string(program);
}

}  // namespace

std::string schedulerProgramPath(const settings::Reader& settings) {
    return programPath(settings, settings::kSchedulerPath, kSchedulerPathBytes, kSchedulerProgram);
}

std::string reminderProgramPath(const settings::Reader& settings) {
    return programPath(settings, settings::kReminderPath, kReminderPathBytes, kReminderProgram);
}

void startScheduler(const settings::Reader& settings) {
    platform::startExecutable(schedulerProgramPath(settings), {});
}

}  // namespace bravik::editing
