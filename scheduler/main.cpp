// main.cpp - bravikm: one scheduler pass per start, then exit.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "common/faults.h"
#include "common/locale.h"
#include "common/resource_module.h"
#include "platform/error_log.h"
#include "platform/instance_lock.h"
#include "platform/notification_client.h"
#include "platform/settings_store.h"
#include "platform/sqlite_database.h"
#include "platform/steady_clocks.h"
#include "platform/user_folders.h"
#include "resources/bravikm_ids.h"
#include "resources/bravikm_resources.h"
#include "scheduler/pass.h"
#include "scheduler/task_launch.h"
#include "taskdoc/task_store.h"

namespace bravik::scheduler {

using taskdoc::localTimeNow;

namespace {

constexpr const char* kUsage = R"(Usage: bravikm

Runs one scheduler pass and exits: starts every enabled task that has come due since the last
registered wake-up, then registers the next wake-up with the notification service. Failures go
to the error log ('bravikctl log'). Exit status 183 when another pass is running, 0 otherwise.

  -h, --help  show this text
  --version   show the version
)";

// The exit code of a pass that found another one running.
constexpr int kExitAlreadyRunning = 183;
using namespace resources::ids::bravikm;

std::uint64_t tickCount() {
    return static_cast<std::uint64_t>(platform::monotonicTime().count());
}

const SchedulerLog::Clock kSystemClock{localTimeNow, tickCount};

void logPassFailure(SchedulerLog& log) {
    log.logError(0, resources::loadString(kExecutionFailed),
                 {faults::currentExceptionText(faults::TextRule::SystemFaultsOnly,
                                               resources::loadString(kUnexpectedError))});
}

// A damaged database that a pass sets aside goes to the log as well as to standard error, for
// as long as the log lives.
class DatabaseSetAsideLog {
public:
    explicit DatabaseSetAsideLog(SchedulerLog& log) {
        platform::setSetAsideListener([&log](const platform::SetAsideDatabase& event) {
            log.logError(0, resources::loadString(kStoreSetAside),
                         {event.path, event.asidePath, event.reason});
        });
    }
    ~DatabaseSetAsideLog() { platform::setSetAsideListener({}); }
    DatabaseSetAsideLog(const DatabaseSetAsideLog&) = delete;
    DatabaseSetAsideLog& operator=(const DatabaseSetAsideLog&) = delete;
};

// One pass: the steps from the language to the completion signal.
void runOnePass(const PassStart& start, resources::ScopedResourceModule& resources,
                SchedulerLog& log) {
    try {
        resources.module().loadSatellite(locale::userDefaultLanguage());
        platform::SettingsStore settings = platform::SettingsStore::openDefault();
        taskdoc::TaskStore tasks(settings);
        std::optional<platform::NotificationClient> client;
        const auto notifications = [&client]() -> platform::NotificationClient& {
            if (!client) {
                client.emplace();
            }
            return *client;
        };
        PassContext context{settings, tasks, notifications, log, platform::modulePath(), runTask};
        if (runPass(context, start)) {
            platform::signalCompletion("bravikm.done");
        }
    } catch (...) {
        logPassFailure(log);
    }
}

int run() {
    // The start time is read before anything else, so the due test of every task measures from
    // the moment the pass was started.
    PassStart start = passStartNow();
    // The program's own strings are compiled in, so even a failure to take the lock is logged
    // with its message.
    resources::ScopedResourceModule resources(resources::bravikmResources(), platform::modulePath(),
                                              resources::SatelliteTag::AbbreviatedLanguageName);
    SchedulerLog log(platform::ErrorLog::defaultPath(), kSystemClock);
    const DatabaseSetAsideLog setAsideLog(log);
    try {
        // A start that meets a running pass (a wake-up that fired while the pass was ending, or
        // the console after a change) has that pass run once more, from a new start time.
        bool again = false;
        const bool ran = platform::runWithoutLosingStarts("bravikm.lock", [&] {
            if (again) {
                start = passStartNow();
            }
            again = true;
            runOnePass(start, resources, log);
        });
        return ran ? 0 : kExitAlreadyRunning;
    } catch (...) {
        logPassFailure(log);
    }
    return 0;
}

}  // namespace
}  // namespace bravik::scheduler

int main(int argc, char** argv) {
    // Asking for the usage or the version runs no pass; any other arguments are ignored, as the
    // notification service may start a pass with some.
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--help" || first == "-h") {
        std::fputs(bravik::scheduler::kUsage, stdout);
        return 0;
    }
    if (first == "--version") {
        std::puts("bravikm (Bravik) " BRAVIK_VERSION);
        return 0;
    }
    try {
        return bravik::scheduler::run();
    } catch (...) {
        // The runtime folder or the lock failed: no pass ran, and there is nowhere to say so.
        return 0;
    }
}
