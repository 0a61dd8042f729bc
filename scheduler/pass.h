// pass.h - one scheduler pass: start every enabled task that has come due since the last
// registered wake-up, then register the next wake-up with the notification service.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "scheduler/scheduler_log.h"
#include "taskdoc/task.h"
#include "taskdoc/time_value.h"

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
    // The pass's own program, which the wake-ups start again.
    std::string modulePath;
    // Starts a due task (runTask unless a test records the starts instead).
    std::function<void(const std::string& taskPath, taskdoc::TimeValue scheduled,
                       const taskdoc::Task&)>
        runTask;
};

// The moment a pass began: the instant and what the local clock read at it.
struct PassStart {
    taskdoc::TimeValue time = 0;
    platform::WallInstant instant{};
};

// The wall clock now, as a pass start.
PassStart passStartNow();

// Runs the pass from reading "Scheduled time" to registering the next wake-up. Failures that the
// pass survives (a task file that does not load, a task that does not start, old notifications
// that cannot be removed) are logged and the pass goes on; any other failure ends it with a log
// entry. True when the pass completed, false when it ended on a failure.
//
// What is due is decided once for the whole pass, by its start: a task is due when it has an
// occurrence from the last registered wake-up up to the start, and the next wake-up is the
// earliest occurrence after the start. An occurrence that the clock reaches while the pass runs
// is therefore registered (and fires at once), never skipped.
//
// The pass also keeps what it has covered ("Covered time": the local time and the instant of
// its start, or of an earlier pass's when the clock has since gone back): no later pass starts
// or registers an occurrence at or before it, so a wall clock that repeats an hour (the clocks
// going back, a time zone further west, the clock set back) runs nothing twice. A clock set
// back by kLargestBackwardStep or more was wrong before, and the passes follow it.
//
// The wake-up is registered to stay until the next pass has registered its own, and it is the
// pass's own wake-up it then clears: a pass that dies or fails before is started again by the
// notification service, so the chain of wake-ups never ends.
bool runPass(PassContext& context, const PassStart& start);

// How far the wall clock may go back before the passes take it as corrected rather than
// repeating: as far as cron's rule for a clock set back.
inline constexpr std::chrono::hours kLargestBackwardStep{3};

}  // namespace bravik::scheduler
