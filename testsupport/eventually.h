// eventually.h - waiting in tests for what another process does: a condition polled until it
// holds or the patience runs out.
#pragma once

#include <chrono>
#include <thread>

namespace bravik::testsupport {

// Whether condition held before patience ran out; it is checked every 20 ms.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace bravik::testsupport
