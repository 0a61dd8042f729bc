// qt_timers.h - the alarm window's timers on Qt's event loop.
#pragma once

#include <QTimer>
#include <array>

#include "reminder/timers.h"

namespace bravik::reminder {

class QtTimers final : public Timers {
public:
    QtTimers();
    QtTimers(const QtTimers&) = delete;
    QtTimers& operator=(const QtTimers&) = delete;

    // Periods beyond QTimer's range (about 24.8 days) are cut to it.
    void start(TimerId id, std::chrono::milliseconds period) override;
    void stop(TimerId id) override;
    bool isActive(TimerId id) const override;

private:
    static constexpr std::size_t kCount = 6;
    std::array<QTimer, kCount> m_timers;
};

}  // namespace bravik::reminder
