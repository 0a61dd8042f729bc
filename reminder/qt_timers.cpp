// qt_timers.cpp - one QTimer per id.
#include "reminder/qt_timers.h"

#include <algorithm>
#include <climits>

namespace bravik::reminder {
namespace {

std::size_t indexOf(TimerId id) {
    return static_cast<std::size_t>(id) - 1;
}

}  // namespace

QtTimers::QtTimers() {
    for (std::size_t i = 0; i < kCount; ++i) {
        const auto id = static_cast<TimerId>(i + 1);
        // A coarse timer may expire up to 5 % early; a vibrate-first phase or a ramp step of N
        // seconds must last at least N seconds.
        m_timers[i].setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timers[i], &QTimer::timeout, [this, id] { fire(id); });
    }
}

void QtTimers::start(TimerId id, std::chrono::milliseconds period) {
    const auto milliseconds =
        std::clamp<std::chrono::milliseconds::rep>(period.count(), 0, INT_MAX);
    m_timers[indexOf(id)].start(static_cast<int>(milliseconds));
}

void QtTimers::stop(TimerId id) {
    m_timers[indexOf(id)].stop();
}

bool QtTimers::isActive(TimerId id) const {
    return m_timers[indexOf(id)].isActive();
}

}  // namespace bravik::reminder
