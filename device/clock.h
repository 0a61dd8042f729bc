// clock.h - the time the device's simulated sound runs on, which tests advance by hand.
#pragma once

#include <chrono>

namespace bravik::device {

// A monotonic time with an arbitrary origin.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::milliseconds now() const = 0;
};

// std::chrono::steady_clock.
class SteadyClock final : public Clock {
public:
    std::chrono::milliseconds now() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
};

// The time since the running process was started (by the kernel's record of its start), to the
// resolution of the kernel's clock ticks; the time since the first call when that cannot be read.
std::chrono::milliseconds timeSinceProcessStart();

}  // namespace bravik::device
