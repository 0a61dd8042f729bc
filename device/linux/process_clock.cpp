// process_clock.cpp - the time since the process started, from the kernel's process table.
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "device/clock.h"

namespace bravik::device {
namespace {

using std::chrono::milliseconds;

// proc(5), /proc/pid/stat field 22: "starttime: the time the process started after system
// boot ... expressed in clock ticks (divide by sysconf(_SC_CLK_TCK))". Field 2 is the command
// name in parentheses, which may hold spaces, so the fields are counted after its ')'.
std::optional<milliseconds> startSinceBoot() {
    std::ifstream file("/proc/self/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (close == std::string::npos || ticksPerSecond <= 0) {
        return std::nullopt;
    }
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // The fields after the name start with field 3; starttime is field 22.
    for (int number = 3; number < 22 && fields >> field; ++number) {
    }
    unsigned long long ticks = 0;
    if (!(fields >> ticks)) {
        return std::nullopt;
    }
    return milliseconds(
        static_cast<long long>(ticks * 1000 / static_cast<unsigned long long>(ticksPerSecond)));
}

milliseconds sinceBoot() {
    // The kernel counts starttime on the boot clock, suspended time included.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return milliseconds(static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000);
}

}  // namespace

milliseconds timeSinceProcessStart() {
    // Read once: the start does not move, and the journal asks for every line.
    static const std::optional<milliseconds> kStart = startSinceBoot();
    static const milliseconds kFallbackOrigin = sinceBoot();
    const milliseconds now = sinceBoot();
    return now - (kStart ? *kStart : kFallbackOrigin);
}

}  // namespace bravik::device
