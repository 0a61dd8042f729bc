// timers.h - the alarm window's six repeating timers, on Qt's event loop or on a clock that
// tests advance by hand.
#pragma once

#include <chrono>
#include <functional>

namespace bravik::reminder {

enum class TimerId {
    Loop = 1,        // 500 ms: restarts a sound that has ended
    RingDelay = 2,   // the vibrate-first phase
    VolumeRamp = 3,  // 1 s: one step of the increasing volume
    Activity = 4,    // "Activity Timeout": the alarm falls silent
    Backlight = 5,   // 45 s: the backlight requirement is released
    Countdown = 6,   // 5 s: one step of the countdown to the automatic snooze
};

// Timers by id. Each repeats at its period until it is stopped; starting a running timer
// starts it again with the new period. Expiries are delivered to the handler one at a time on
// the program's thread; an exception from the handler is discarded.
class Timers {
public:
    using Handler = std::function<void(TimerId)>;

    virtual ~Timers() = default;
    virtual void start(TimerId id, std::chrono::milliseconds period) = 0;
    virtual void stop(TimerId id) = 0;
    virtual bool isActive(TimerId id) const = 0;

    void setHandler(Handler handler) { m_handler = std::move(handler); }

protected:
    void fire(TimerId id) noexcept;

private:
    Handler m_handler;
};

}  // namespace bravik::reminder
