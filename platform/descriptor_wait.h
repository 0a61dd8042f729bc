// descriptor_wait.h - an event loop's wait for any of its descriptors, with a deadline.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <vector>

namespace bravik::platform {

// Waits until at least one of fds is ready to read (or has an error or a hang-up, which the read
// then reports), or until deadline has passed; without a deadline, for as long as it takes. A
// deadline already passed only looks. A negative descriptor is never ready, so an owner may pass
// one it does not hold at the moment. A signal that interrupts the wait does not end it.
// Returns, for each of fds in order, whether it is ready: all false when the deadline came.
// Throws W32Fault when the wait fails.
std::vector<bool> waitForReadable(std::span<const int> fds,
                                  std::optional<std::chrono::steady_clock::time_point> deadline);

}  // namespace bravik::platform
