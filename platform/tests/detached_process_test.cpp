// detached_process_test.cpp - reaping the children that ended, and only those; a daemon's start.
#include "platform/detached_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace bravik::platform {
namespace {

// A process that has ended but was not reaped still answers kill(pid, 0).
bool isGone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// Waits until the child has ended, leaving it to be reaped.
void awaitEnd(pid_t pid) {
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
}

TEST(ReapEndedChildrenTest, CollectsEveryEndedOneAndLeavesTheRunningOne) {
    const std::vector<std::string> quick{"true"};
    const std::vector<std::string> slow{"sleep", "30"};
    const pid_t first = startDetached("/bin/true", quick);
    const pid_t second = startDetached("/bin/true", quick);
    const pid_t running = startDetached("/bin/sleep", slow);
    awaitEnd(first);
    awaitEnd(second);

    reapEndedChildren();  // both at once, without waiting for the sleeper
    EXPECT_TRUE(isGone(first));
    EXPECT_TRUE(isGone(second));
    EXPECT_FALSE(isGone(running));
    EXPECT_EQ(waitpid(running, nullptr, WNOHANG), 0) << "still running, and still a child";

    kill(running, SIGKILL);
    awaitEnd(running);
    reapEndedChildren();
    EXPECT_TRUE(isGone(running));
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// The starter returns once the service has told how it started, or has ended without telling.
// The service's process ends inside serve, so that it never runs on in the test program.
TEST(RunAsDaemonTest, TheStarterLearnsHowTheServiceStarted) {
    const struct {
        std::optional<DaemonStart> told;
        int starterResult;
    } kCases[] = {
        {DaemonStart::Listening, 0},
        {DaemonStart::AlreadyRunning, 0},
        {std::nullopt, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.told ? static_cast<char>(*c.told) : '-');
        const int result = runAsDaemon([&](DaemonReport& report) -> int {
            if (c.told) {
                report.tell(*c.told);
            }
            _exit(0);
        });
        EXPECT_EQ(result, c.starterResult);
        if (result == 0) {
            // The starter leaves a service that told to run on; this one has ended by itself.
            EXPECT_GT(waitpid(-1, nullptr, 0), 0);
        }
    }
}

}  // namespace
}  // namespace bravik::platform
