// alarm_timer.h - a timer on the wall clock that also reports jumps of the wall clock.
#pragma once

#include <ctime>

namespace bravik::platform {

// One timer for a single-threaded event loop: it expires at an instant of the wall clock, and
// it reports any discontinuous change of the wall clock (the clock set by the user or by time
// synchronisation) that happens while it is armed. It wakes the machine from suspend when the
// process may do so (CAP_WAKE_ALARM); otherwise it expires at the first moment the machine is
// awake after the instant.
class AlarmTimer {
public:
    // Throws W32Fault when no timer can be made.
    AlarmTimer();
    ~AlarmTimer();
    AlarmTimer(const AlarmTimer&) = delete;
    AlarmTimer& operator=(const AlarmTimer&) = delete;

    // Readable when the timer expired or the clock jumped.
    int fd() const { return m_fd; }
    // True when the timer wakes the machine from suspend.
    bool wakesFromSuspend() const { return m_wakesFromSuspend; }

    // Arms the timer for instant (an instant in the past expires at once), replacing the
    // previous one. Throws W32Fault.
    void armAt(std::time_t instant);

    enum class Event {
        None,          // nothing happened (the descriptor was not readable)
        Expired,       // the armed instant came
        ClockChanged,  // the wall clock jumped; the timer must be armed again
    };
    // What happened, without blocking. Throws W32Fault.
    Event read();

private:
    int m_fd = -1;
    bool m_wakesFromSuspend = false;
};

}  // namespace bravik::platform
