// pass.cpp - the steps of a scheduler pass, in their fixed order.
#include "scheduler/pass.h"

#include <map>
#include <optional>
#include <string_view>

#include "common/faults.h"
#include "common/resource_module.h"
#include "common/settings.h"
#include "platform/notification_client.h"
#include "platform/settings_store.h"
#include "resources/bravikm_ids.h"
#include "scheduler/occurrence.h"
#include "taskdoc/task_document.h"
#include "taskdoc/task_store.h"

namespace bravik::scheduler {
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

class Pass {
public:
    Pass(PassContext& context, const PassStart& start)
        : m_context(context), m_start(start), m_now(start.time) {}

    void run() {
        const TimeValue effective = effectiveTime();
        const TaskMap tasks = loadTasks();
        startDueTasks(tasks, effective);
        removeOwnNotifications();
        registerNextWakeUp(earliestOccurrence(tasks, m_now));
    }

private:
    // The stored wake-up when it is readable and not in the future (a pass started before it,
    // or after the clock was set back, counts from its own start instead).
    TimeValue effectiveTime() {
        const auto stored = m_context.settings.read(Hive::LocalMachine, settings::kBravikKey,
                                                    settings::kScheduledTime);
        m_hasStoredWakeUp = stored.has_value();
        if (!stored || stored->data.size() != 8) {
            return m_start.time;
        }
        TimeValue value = 0;
        for (int i = 7; i >= 0; --i) {
            value = value << 8 | stored->data[static_cast<std::size_t>(i)];
        }
        return value <= m_start.time ? value : m_start.time;
    }

    TimeValue currentTime() const {
        return m_start.time + (m_context.clock.tickCount() - m_start.tick) * 10'000;
    }

    // Every enabled task file of the folder (TaskStore::enabledTaskFiles), each with its path.
    TaskMap loadTasks() {
        TaskMap tasks;
        for (const auto& file : m_context.tasks.enabledTaskFiles()) {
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
    // wake-up and now: missed occurrences are caught up once.
    void startDueTasks(const TaskMap& tasks, TimeValue effective) {
        for (const auto& [name, task] : tasks) {
            try {
                const TimeValue occurrence = nextOccurrence(*task, effective);
                m_now = currentTime();
                if (occurrence > m_now) {
                    continue;
                }
                m_context.runTask(m_paths.at(name), occurrence, *task);
            } catch (...) {
                log(kCannotExecuteTask,
                    {name, task->appName(), task->commandLine(), failureText()});
            }
        }
    }

    void removeOwnNotifications() {
        try {
            platform::removePreviousNotifications(m_context.notifications(), m_context.modulePath);
        } catch (...) {
            log(kCannotRemoveNotification, {failureText()});
        }
    }

    // The time trigger first, then "Scheduled time", then the clock-change trigger: a pass that
    // fails halfway leaves a wake-up that a later pass can count from.
    void registerNextWakeUp(TimeValue next) {
        if (next == kNever) {
            if (!m_hasStoredWakeUp) {
                return;
            }
            try {
                m_context.settings.deleteValue(Hive::LocalMachine, settings::kBravikKey,
                                               settings::kScheduledTime);
            } catch (const faults::IFaultBase&) {
                // Already gone, most likely; a stale value is ignored by the next pass anyway.
            }
            return;
        }
        platform::NotificationClient& notifications = m_context.notifications();
        notifications.addTime(toLocalDateTime(next), m_context.modulePath, "");
        std::vector<std::uint8_t> bytes(8);
        for (std::size_t i = 0; i < 8; ++i) {
            bytes[i] = static_cast<std::uint8_t>(next >> (8 * i));
        }
        m_context.settings.write(Hive::LocalMachine, settings::kBravikKey, settings::kScheduledTime,
                                 settings::Value::binary(bytes));
        notifications.addEvent(platform::kClockChangedEvent, m_context.modulePath, "");
    }

    void log(unsigned message, const std::vector<resources::MessageInsert>& inserts) {
        m_context.log.logError(kLogKind, resources::loadString(message), inserts);
    }

    PassContext& m_context;
    PassStart m_start;
    TimeValue m_now;
    bool m_hasStoredWakeUp = false;
    // The path of each loaded task's file, as the folder spells it.
    std::map<std::string, std::string> m_paths;
};

}  // namespace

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
