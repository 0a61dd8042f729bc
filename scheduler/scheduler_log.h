// scheduler_log.h - the scheduler's error log: each failure of a pass as one entry with its time,
// kind and message.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/message_format.h"
#include "taskdoc/time_value.h"

namespace bravik::platform {
class ErrorLog;
}

namespace bravik::scheduler {

// Writes entries to the log database, opened at the first entry. Entry times are the local time
// of the first entry plus the milliseconds elapsed since, so the entries of one pass keep their
// order and spacing even when the clock is changed meanwhile. Nothing here ever throws: an entry
// that the log cannot take goes to standard error instead, and the next entry tries to open the
// log again. An entry made while the log is being opened or written (the log database itself
// found damaged and set aside) is written right after the one in progress.
class SchedulerLog {
public:
    // The clock: local time now and a millisecond tick count.
    struct Clock {
        std::function<taskdoc::TimeValue()> localTime;
        std::function<std::uint64_t()> tickCount;
    };

    // path: the log database, usually platform::ErrorLog::defaultPath().
    SchedulerLog(std::string path, Clock clock);
    ~SchedulerLog();
    SchedulerLog(const SchedulerLog&) = delete;
    SchedulerLog& operator=(const SchedulerLog&) = delete;

    // Formats the message (resources::formatMessage) and appends it; a message that does not
    // format is not written.
    void logError(std::uint32_t kind, std::string_view format,
                  const std::vector<resources::MessageInsert>& inserts) noexcept;

private:
    void append(taskdoc::TimeValue time, std::uint32_t kind, const std::string& message) noexcept;

    std::string m_path;
    Clock m_clock;
    std::unique_ptr<platform::ErrorLog> m_log;
    taskdoc::TimeValue m_baseTime = 0;
    std::uint64_t m_baseTick = 0;
    bool m_writing = false;
    struct Pending {
        taskdoc::TimeValue time;
        std::uint32_t kind;
        std::string message;
    };
    std::vector<Pending> m_pending;
};

}  // namespace bravik::scheduler
