// scheduler_log.cpp - the scheduler's error log on the log database.
#include "scheduler/scheduler_log.h"

#include <cstdio>
#include <ctime>

#include "platform/error_log.h"

namespace bravik::scheduler {

using taskdoc::TimeValue;

SchedulerLog::SchedulerLog(std::string path, Clock clock)
    : m_path(std::move(path)), m_clock(std::move(clock)) {}

SchedulerLog::~SchedulerLog() = default;

void SchedulerLog::logError(std::uint32_t kind, std::string_view format,
                            const std::vector<resources::MessageInsert>& inserts) noexcept {
    try {
        if (!m_log && !m_writing) {
            m_baseTime = m_clock.localTime();
            m_baseTick = m_clock.tickCount();
        }
        const TimeValue time = m_baseTime + (m_clock.tickCount() - m_baseTick) * 10'000;
        const auto message = resources::formatMessage(format, inserts);
        if (!message) {
            return;
        }
        if (m_writing) {
            m_pending.push_back({time, kind, *message});
            return;
        }
        m_writing = true;
        append(time, kind, *message);
        while (!m_pending.empty()) {
            const Pending next = std::move(m_pending.front());
            m_pending.erase(m_pending.begin());
            append(next.time, next.kind, next.message);
        }
        m_writing = false;
    } catch (...) {
        // Only memory can run out here; the entry is lost then.
        m_writing = false;
    }
}

void SchedulerLog::append(TimeValue time, std::uint32_t kind, const std::string& message) noexcept {
    try {
        if (!m_log) {
            m_log = std::make_unique<platform::ErrorLog>(platform::ErrorLog::open(m_path));
        }
        m_log->append(time, kind, message);
    } catch (...) {
        // The log is the scheduler's only record; when it cannot be written, the entry goes to
        // standard error rather than nowhere.
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        char stamp[32] = "";
        if (localtime_r(&now, &local)) {
            std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
        }
        std::fprintf(stderr, "bravikm: %s %s\n", stamp, message.c_str());
    }
}

}  // namespace bravik::scheduler
