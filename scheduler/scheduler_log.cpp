// scheduler_log.cpp - the scheduler's error log on the log database.
#include "scheduler/scheduler_log.h"

#include "platform/error_log.h"

namespace bravik::scheduler {

SchedulerLog::SchedulerLog(std::string path, Clock clock)
    : m_path(std::move(path)), m_clock(std::move(clock)) {}

SchedulerLog::~SchedulerLog() = default;

void SchedulerLog::logError(std::uint32_t kind, std::string_view format,
                            const std::vector<resources::MessageInsert>& inserts) noexcept {
    try {
        if (!m_log) {
            m_baseTime = m_clock.localTime();
            m_baseTick = m_clock.tickCount();
            m_log = std::make_unique<platform::ErrorLog>(platform::ErrorLog::open(m_path));
        }
        const TimeValue time = m_baseTime + (m_clock.tickCount() - m_baseTick) * 10'000;
        if (const auto message = resources::formatMessage(format, inserts)) {
            m_log->append(time, kind, *message);
        }
    } catch (...) {
        // The log is the scheduler's only way to report; when it fails there is nobody left to
        // tell, and the pass goes on.
    }
}

}  // namespace bravik::scheduler
