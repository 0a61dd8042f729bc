// snooze.cpp - the snooze notification and the two time-outs.
#include "reminder/snooze.h"

#include <cerrno>

#include "common/faults.h"
#include "common/locale.h"
#include "platform/command_line.h"
#include "platform/notification_client.h"

namespace bravik::reminder {
namespace {

// An empty result means that no usable value was read. A stored 0 comes back as 0, so the two
// callers test the optional itself, not its number, before they fall back to a default.
std::optional<std::uint32_t> readTimeout(const settings::Reader& settings, std::string_view name) {
    return settings::readDword(settings, settings::Hive::LocalMachine, settings::kBravikKey, name);
}

}  // namespace

std::chrono::seconds snoozeTimeout(const settings::Reader& settings) {
    const auto value = readTimeout(settings, settings::kSnoozeTimeout);
    return value ? std::chrono::seconds(*value) : kDefaultSnoozeTimeout;
}

std::chrono::milliseconds activityTimeout(const settings::Reader& settings) {
    const auto value = readTimeout(settings, settings::kActivityTimeout);
    return value ? std::chrono::milliseconds(*value) : kDefaultActivityTimeout;
}

SnoozeService::SnoozeService(const settings::Reader& settings, RunIdentity run,
                             std::string notificationsPath, Now now,
                             std::function<void()> startService)
    : m_settings(settings),
      m_run(std::move(run)),
      m_notificationsPath(std::move(notificationsPath)),
      m_now(std::move(now)),
      m_startService(std::move(startService)) {}

std::time_t SnoozeService::registerSnooze() const {
    if (m_run.program.empty()) {
        throw faults::W32Fault::fromSystemError(ENOENT);
    }
    const auto due = m_now() + snoozeTimeout(m_settings);
    // The start is rounded up before the cast, which would cut the fraction off: a due time of
    // 1000.2 s gives 1001, and exactly 1000 s stays 1000.
    const std::time_t start = static_cast<std::time_t>(
        std::chrono::ceil<std::chrono::seconds>(due.time_since_epoch()).count());
    platform::NotificationClient client(m_notificationsPath);
    client.addInstant(start, m_run.program, m_run.commandLine);
    // This comes after the entry is added, so a failing start cannot lose the snooze.
    if (m_startService) {
        try {
            m_startService();
        } catch (...) {
            // The entry is registered; the service serves it once anything starts it.
        }
    }
    return start;
}

int SnoozeService::removePendingSnoozes() const {
    // Without a program registerSnooze throws before it adds an entry, so this run can have none
    // pending.
    if (m_run.program.empty()) {
        return 0;
    }
    platform::NotificationClient client(m_notificationsPath);
    // Both sides are compared as split arguments, not as text, so an entry that quotes the same
    // arguments differently still matches.
    const auto arguments = platform::splitCommandLine(m_run.commandLine);
    int removed = 0;
    for (const auto& entry : client.list()) {
        if (entry.trigger != platform::TriggerType::Time ||
            !locale::equalsIgnoreCase(entry.program, m_run.program) ||
            platform::splitCommandLine(entry.commandLine) != arguments) {
            continue;
        }
        try {
            // Only a clear that reports success counts, so the result can be lower than the number
            // of matching entries.
            removed += client.clear(entry.handle) ? 1 : 0;
        } catch (const faults::IFaultBase&) {
            // Another start of the same alarm may have cleared it first.
        }
    }
    return removed;
}

}  // namespace bravik::reminder
