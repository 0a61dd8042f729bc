// sleep_guard.h - keeping the machine awake while an alarm rings.
#pragma once

#include <memory>
#include <string>

namespace bravik::device {

// A held request that the machine does not suspend; destroying it releases the request.
class SleepHold {
public:
    virtual ~SleepHold() = default;
};

class SleepGuard {
public:
    virtual ~SleepGuard() = default;
    // Keeps the machine from suspending or going idle until the hold is destroyed, so that a
    // machine that woke for an alarm does not sleep again under it; reason says why, for the
    // tools that list who holds the machine awake. Throws a fault when the request cannot be
    // made.
    virtual std::unique_ptr<SleepHold> hold(const std::string& reason) = 0;
};

}  // namespace bravik::device
