// steady_clocks.cpp - clock_gettime on CLOCK_MONOTONIC and CLOCK_BOOTTIME.
#include "platform/steady_clocks.h"

#include <time.h>

namespace bravik::platform {
namespace {

// Reads kernel clocks that setting the wall time does not move, cut to whole milliseconds.
std::chrono::milliseconds read(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::nanoseconds(now.tv_nsec));
}

}  // namespace

std::chrono::milliseconds monotonicTime() {
    return read(CLOCK_MONOTONIC);
}

// CLOCK_BOOTTIME also counts suspended time: 500 s against 440 s on CLOCK_MONOTONIC means 60 s
// asleep.
std::chrono::milliseconds suspendedSinceBoot() {
    return read(CLOCK_BOOTTIME) - read(CLOCK_MONOTONIC);
}

}  // namespace bravik::platform
