// alarm_timer.cpp - the alarm timer as a timerfd armed with TFD_TIMER_CANCEL_ON_SET.
#include "platform/alarm_timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "common/faults.h"

namespace bravik::platform {

AlarmTimer::AlarmTimer() {
    // timerfd_create(2): CLOCK_REALTIME_ALARM needs CAP_WAKE_ALARM (EPERM without it), and a
    // kernel without a wake-up capable RTC refuses it too; the plain wall clock does the same
    // job while the machine is awake.
    m_fd = timerfd_create(CLOCK_REALTIME_ALARM, TFD_NONBLOCK | TFD_CLOEXEC);
    m_wakesFromSuspend = m_fd >= 0;
    if (m_fd < 0) {
        m_fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    }
    if (m_fd < 0) {
        throw faults::W32Fault::lastError();
    }
}

AlarmTimer::~AlarmTimer() {
    close(m_fd);
}

void AlarmTimer::armAt(std::time_t instant) {
    itimerspec value{};
    // An all-zero value would disarm the timer; the epoch itself is long past anyway.
    value.it_value.tv_sec = instant > 0 ? instant : 1;
    // timerfd_create(2): with TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET on a real-time clock,
    // a discontinuous change of the clock cancels the timer and read() fails with ECANCELED.
    if (timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &value, nullptr) != 0) {
        throw faults::W32Fault::lastError();
    }
}

AlarmTimer::Event AlarmTimer::read() {
    std::uint64_t expirations = 0;
    for (;;) {
        if (::read(m_fd, &expirations, sizeof expirations) == sizeof expirations) {
            return Event::Expired;
        }
        switch (errno) {
            case EINTR:
                continue;
            case EAGAIN:
                return Event::None;
            case ECANCELED:
                // The clock jumped; re-arm before waiting again.
                return Event::ClockChanged;
            default:
                throw faults::W32Fault::lastError();
        }
    }
}

}  // namespace bravik::platform
