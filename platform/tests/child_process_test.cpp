// child_process_test.cpp - a child watched through its end descriptor, reaped without waiting,
// and ended by an owner that goes first.
#include "platform/child_process.h"

#include <poll.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/eventually.h"
#include "testsupport/temp_home.h"

namespace bravik::platform {
namespace {

bool readable(int fd, int milliseconds) {
    pollfd end{fd, POLLIN, 0};
    return poll(&end, 1, milliseconds) == 1;
}

// A reaped child leaves no /proc entry; a zombie keeps one.
bool gone(pid_t pid) {
    return !std::filesystem::exists("/proc/" + std::to_string(pid));
}

TEST(ChildProcessTest, TheEndIsSeenOnTheDescriptorAndReapingGivesTheStatus) {
    const struct {
        const char* script;
        int status;
    } kCases[] = {
        {"exit 3", 3},
        {"exit 0", 0},
        {"kill -9 $$", -1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.script);
        ChildProcess child("/bin/sh", std::vector<std::string>{"-c", c.script});
        ASSERT_TRUE(readable(child.endDescriptor(), 20000));
        EXPECT_EQ(child.reap(), c.status);
        EXPECT_TRUE(gone(child.pid()));
        // Asked again, it answers the same without a second wait.
        EXPECT_EQ(child.reap(), c.status);
        EXPECT_EQ(child.wait(), c.status);
    }
}

TEST(ChildProcessTest, ARunningChildIsNotWaitedForAndIsEndedWhenItsOwnerGoes) {
    pid_t pid = 0;
    {
        ChildProcess child("/bin/sh", std::vector<std::string>{"-c", "sleep 30"});
        pid = child.pid();
        EXPECT_FALSE(readable(child.endDescriptor(), 0));
        EXPECT_EQ(child.reap(), std::nullopt);
    }
    EXPECT_TRUE(gone(pid));

    // One that ignores SIGTERM is killed once the grace period is over.
    const testsupport::TempHome home;
    const std::string ready = home.file("ready");
    ChildProcess stubborn(
        "/bin/sh", std::vector<std::string>{
                       "-c", "trap '' TERM; : > \"" + ready + "\"; while :; do sleep 1; done"});
    ASSERT_TRUE(testsupport::eventually([&] { return std::filesystem::exists(ready); },
                                        std::chrono::seconds(20)));
    const auto start = std::chrono::steady_clock::now();
    stubborn.terminate(std::chrono::milliseconds(200));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(stubborn.reap(), -1);
    EXPECT_TRUE(gone(stubborn.pid()));
}

}  // namespace
}  // namespace bravik::platform
