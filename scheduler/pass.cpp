// pass.cpp - the steps of a scheduler pass, in their fixed order.
#include "scheduler/pass.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/faults.h"
#include "common/locale.h"
#include "common/resource_module.h"
#include "common/settings.h"
#include "platform/notification_client.h"
#include "platform/settings_store.h"
#include "resources/bravikm_ids.h"
#include "scheduler/task_map.h"
#include "taskdoc/occurrence.h"
#include "taskdoc/task_document.h"
#include "taskdoc/task_store.h"

namespace bravik::scheduler {
using taskdoc::CalendarTime;
using taskdoc::kNever;
using taskdoc::kTicksPerMillisecond;
using taskdoc::localTimeValue;
using taskdoc::nextOccurrence;
using taskdoc::TimeValue;
using taskdoc::toLocalDateTime;
using taskdoc::toTimeValue;

namespace {

using settings::Hive;

using namespace resources::ids::bravikm;

constexpr std::uint32_t kLogKind = 0;

// The text a logged failure shows: a system-error fault speaks for itself, anything else is
// "Unexpected error.".
std::string failureText() {
    return faults::currentExceptionText(faults::TextRule::SystemFaultsOnly,
                                        resources::loadString(kUnexpectedError));
}

// Little-endian bytes of a 64-bit number, as "Scheduled time" stores its value.
void appendBytes(std::vector<std::uint8_t>& bytes, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

std::uint64_t numberAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = value << 8 | bytes[offset + static_cast<std::size_t>(i)];
    }
    return value;
}

// What the passes have covered: the start of the latest one, as the local clock read it and as
// an instant. Stored as "Covered time", 16 bytes: the time value, then the instant in
// milliseconds since 1970 (UTC), each low byte first.
struct Covered {
    TimeValue time = 0;
    platform::WallInstant instant{};

    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> bytes;
        appendBytes(bytes, time);
        appendBytes(bytes, static_cast<std::uint64_t>(instant.time_since_epoch().count()));
        return bytes;
    }

    static std::optional<Covered> of(const std::optional<settings::Value>& value) {
        if (!value || value->data.size() != 16) {
            return std::nullopt;
        }
        const auto milliseconds = static_cast<std::int64_t>(numberAt(value->data, 8));
        return Covered{numberAt(value->data, 0),
                       platform::WallInstant{std::chrono::milliseconds{milliseconds}}};
    }
};

// The first time the occurrence search counts as after time: it reads times to the millisecond,
// so a time on a whole minute plus less than that would still find that minute.
TimeValue justAfter(TimeValue time) {
    return time + kTicksPerMillisecond;
}

TimeValue timeValueOf(const platform::LocalDateTime& local) {
    return toTimeValue(
        CalendarTime{local.year, local.month, local.day, local.hour, local.minute, local.second});
}

class Pass {
public:
    Pass(PassContext& context, const PassStart& start) : m_context(context), m_start(start) {}

    void run() {
        const TimeValue from = firstDueTime();
        const TaskMap tasks = loadTasks();
        if (startDueTasks(tasks, from) > 0 || m_coveredIsStale) {
            recordCovered();
        }
        registerNextWakeUp(earliestOccurrence(tasks, justAfter(m_covered.time)));
    }

private:
    // The earliest occurrence that is due: the stored wake-up when it is not in the future (a
    // pass started before it, or after the clock was set back, counts from its own start), and
    // never one that an earlier pass covered.
    TimeValue firstDueTime() {
        const std::optional<TimeValue> stored = storedWakeUp();
        m_hasStoredWakeUp = stored.has_value();
        const std::optional<TimeValue> wakeUp = stored ? stored : wokenFor();
        const TimeValue effective = wakeUp && *wakeUp <= m_start.time ? *wakeUp : m_start.time;
        m_covered = {m_start.time, m_start.instant};
        const std::optional<Covered> earlier = Covered::of(m_context.settings.read(
            Hive::LocalMachine, settings::kBravikKey, settings::kCoveredTime));
        if (!earlier || earlier->instant - m_start.instant >= kLargestBackwardStep) {
            // A clock set back this far was wrong: what was covered by it is forgotten.
            m_coveredIsStale = earlier.has_value();
            return effective;
        }
        if (earlier->time > m_start.time) {
            m_covered = *earlier;
        }
        return std::max(effective, justAfter(earlier->time));
    }

    std::optional<TimeValue> storedWakeUp() {
        const auto stored = m_context.settings.read(Hive::LocalMachine, settings::kBravikKey,
                                                    settings::kScheduledTime);
        if (!stored || stored->data.size() != 8) {
            return std::nullopt;
        }
        return numberAt(stored->data, 0);
    }

    // Without "Scheduled time" (a settings store found damaged and made anew), the time this
    // pass was woken for: the earliest of its own wake-ups that has come, which stays in the
    // notification store until the pass has registered the next one.
    std::optional<TimeValue> wokenFor() {
        try {
            std::optional<TimeValue> earliest;
            for (const auto& entry : m_context.notifications().list()) {
                if (entry.trigger != platform::TriggerType::Time ||
                    !locale::equalsIgnoreCase(entry.program, m_context.modulePath)) {
                    continue;
                }
                const TimeValue time = timeValueOf(entry.start);
                if (time <= m_start.time && (!earliest || time < *earliest)) {
                    earliest = time;
                }
            }
            return earliest;
        } catch (...) {
            // Then the pass counts from its start, as a first pass does.
            return std::nullopt;
        }
    }

    // Every enabled task file of the folder (TaskStore::enabledTaskFiles), each with its path.
    // A missing folder while a wake-up is registered is a drive that went away: the pass fails
    // and is tried again, rather than taking it as empty and dropping every wake-up. Without a
    // registered wake-up there were no tasks, and a missing folder holds none.
    TaskMap loadTasks() {
        using MissingFolder = taskdoc::TaskStore::MissingFolder;
        TaskMap tasks;
        for (const auto& file : m_context.tasks.enabledTaskFiles(
                 m_hasStoredWakeUp ? MissingFolder::IsAnError : MissingFolder::HoldsNoTasks)) {
            try {
                std::string path = m_context.tasks.filePath(file);
                auto task = std::make_shared<const taskdoc::Task>(taskdoc::loadTask(path));
                tasks.emplace(file.taskName, std::move(task));
                m_paths.emplace(file.taskName, std::move(path));
            } catch (...) {
                log(kCannotLoadTask, {file.fileName, failureText()});
            }
        }
        return tasks;
    }

    // A task is started at most once, however many of its occurrences fell between the last
    // wake-up and the start: missed occurrences are caught up once.
    // Returns how many it started.
    int startDueTasks(const TaskMap& tasks, TimeValue from) {
        int started = 0;
        for (const auto& [name, task] : tasks) {
            try {
                const TimeValue occurrence = nextOccurrence(*task, from);
                if (occurrence > m_start.time) {
                    continue;
                }
                ++started;
                m_context.runTask(m_paths.at(name), occurrence, *task);
            } catch (...) {
                log(kCannotExecuteTask,
                    {name, task->appName(), task->commandLine(), failureText()});
            }
        }
        return started;
    }

    // Right after the starts, so that a pass that fails later and is started again does not
    // start them twice. A pass that started nothing has nothing to keep from running again, and
    // spares the write, unless what was stored must be forgotten.
    void recordCovered() {
        m_context.settings.write(Hive::LocalMachine, settings::kBravikKey, settings::kCoveredTime,
                                 settings::Value::binary(m_covered.bytes()));
    }

    // The time trigger first, then "Scheduled time", then the clock-change trigger, and only
    // then are the pass's earlier entries cleared, the wake-up that started it among them: a
    // pass that fails halfway leaves that wake-up, which the service fires again.
    void registerNextWakeUp(TimeValue next) {
        if (next == kNever) {
            deleteStoredWakeUp();
            removeOwnNotifications({});
            return;
        }
        platform::NotificationClient& notifications = m_context.notifications();
        const std::int64_t wakeUp =
            notifications.addTime(toLocalDateTime(next), m_context.modulePath, "",
                                  platform::AfterFiring::RetryUntilCleared);
        std::vector<std::uint8_t> bytes;
        appendBytes(bytes, next);
        m_context.settings.write(Hive::LocalMachine, settings::kBravikKey, settings::kScheduledTime,
                                 settings::Value::binary(bytes));
        const std::int64_t clockChange =
            notifications.addEvent(platform::kClockChangedEvent, m_context.modulePath, "");
        const std::int64_t registered[] = {wakeUp, clockChange};
        removeOwnNotifications(registered);
    }

    void deleteStoredWakeUp() {
        if (!m_hasStoredWakeUp) {
            return;
        }
        try {
            m_context.settings.deleteValue(Hive::LocalMachine, settings::kBravikKey,
                                           settings::kScheduledTime);
        } catch (const faults::IFaultBase&) {
            // Already gone, most likely; a stale value is ignored by the next pass anyway.
        }
    }

    // A failure leaves old entries behind; the wake-up among them starts a pass that clears them.
    void removeOwnNotifications(std::span<const std::int64_t> kept) {
        try {
            platform::removePreviousNotifications(m_context.notifications(), m_context.modulePath,
                                                  kept);
        } catch (...) {
            log(kCannotRemoveNotification, {failureText()});
        }
    }

    void log(unsigned message, const std::vector<resources::MessageInsert>& inserts) {
        m_context.log.logError(kLogKind, resources::loadString(message), inserts);
    }

    PassContext& m_context;
    PassStart m_start;
    Covered m_covered;
    // The stored covered time belongs to a clock that was wrong, and is replaced.
    bool m_coveredIsStale = false;
    bool m_hasStoredWakeUp = false;
    // The path of each loaded task's file, as the folder spells it.
    std::map<std::string, std::string> m_paths;
};

}  // namespace

PassStart passStartNow() {
    const platform::WallInstant instant = platform::wallClockNow();
    return {localTimeValue(instant), instant};
}

bool runPass(PassContext& context, const PassStart& start) {
    try {
        Pass(context, start).run();
        return true;
    } catch (...) {
        context.log.logError(kLogKind, resources::loadString(kExecutionFailed), {failureText()});
        return false;
    }
}

}  // namespace bravik::scheduler
