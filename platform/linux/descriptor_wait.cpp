// descriptor_wait.cpp - poll() until a deadline of the steady clock.
#include "platform/descriptor_wait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "common/faults.h"

namespace bravik::platform {
namespace {

// poll's timeout for the time left until deadline, rounded up so that the wait never ends
// before it; -1 (no limit) without one.
int timeoutUntil(std::optional<std::chrono::steady_clock::time_point> deadline) {
    if (!deadline) {
        return -1;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

}  // namespace

std::vector<bool> waitForReadable(std::span<const int> fds,
                                  std::optional<std::chrono::steady_clock::time_point> deadline) {
    std::vector<pollfd> polled;
    for (const int fd : fds) {
        polled.push_back({fd, POLLIN, 0});
    }
    while (poll(polled.data(), polled.size(), timeoutUntil(deadline)) < 0) {
        if (errno != EINTR) {
            throw faults::W32Fault::lastError();
        }
    }
    std::vector<bool> ready;
    for (const pollfd& fd : polled) {
        ready.push_back(fd.revents != 0);
    }
    return ready;
}

}  // namespace bravik::platform
