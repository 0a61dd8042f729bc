// pass.h - one scheduler pass: start every enabled task that has come due since the last
// registered wake-up, then register the next wake-up with the notification service.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "scheduler/scheduler_log.h"
#include "scheduler/time_value.h"
#include "taskdoc/task.h"

namespace bravik::platform {
class NotificationClient;
class SettingsStore;
}  // namespace bravik::platform

namespace bravik::taskdoc {
class TaskStore;
}

namespace bravik::scheduler {

// Everything a pass works with, handed in by main (and by tests).
struct PassContext {
    platform::SettingsStore& settings;
    taskdoc::TaskStore& tasks;
    // The notification service's entries, opened when the pass first needs them: after the due
    // tasks have started, so a broken notification store never keeps a task from running.
    std::function<platform::NotificationClient&()> notifications;
    SchedulerLog& log;
    SchedulerLog::Clock clock;
    // The pass's own program, which the wake-ups start again.
    std::string modulePath;
    // Starts a due task (runTask unless a test records the starts instead).
    std::function<void(const std::string& taskPath, TimeValue scheduled, const taskdoc::Task&)>
        runTask;
};

// The time a pass began: the local clock and the tick count read together.
struct PassStart {
    TimeValue time = 0;
    std::uint64_t tick = 0;
};

// Runs the pass from reading "Scheduled time" to registering the next wake-up. Failures that the
// pass survives (a task file that does not load, a task that does not start, old notifications
// that cannot be removed) are logged and the pass goes on; any other failure ends it with a log
// entry. True when the pass completed, false when it ended on a failure.
bool runPass(PassContext& context, const PassStart& start);

}  // namespace bravik::scheduler
