// steady_clocks.h - the machine's clocks that never jump with the wall clock: for measuring how
// long something took, and how long the machine was suspended.
#pragma once

#include <chrono>

namespace bravik::platform {

// The time on a clock that only goes forward, is not moved when the wall clock is set, and
// stands still while the machine is suspended (CLOCK_MONOTONIC), from an arbitrary start; whole
// milliseconds, the fraction dropped.
std::chrono::milliseconds monotonicTime();

// How long the machine has been suspended since it booted: the clock that runs on through a
// suspend (CLOCK_BOOTTIME) less monotonicTime(). The two are read one after the other, so the
// value wobbles by a millisecond or so between calls.
std::chrono::milliseconds suspendedSinceBoot();

}  // namespace bravik::platform
