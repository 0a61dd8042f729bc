// descriptor_wait_test.cpp - which descriptors the wait reports, and when it gives up.
#include "platform/descriptor_wait.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>

namespace bravik::platform {
namespace {

using std::chrono::steady_clock;
using namespace std::chrono_literals;

class DescriptorWaitTest : public ::testing::Test {
protected:
    DescriptorWaitTest() {
        for (auto& pipe : m_pipes) {
            EXPECT_EQ(::pipe(pipe.data()), 0);
        }
    }
    ~DescriptorWaitTest() override {
        for (const auto& pipe : m_pipes) {
            close(pipe[0]);
            close(pipe[1]);
        }
    }
    int reader(int pipe) const { return m_pipes[pipe][0]; }
    void send(int pipe) const { ASSERT_EQ(write(m_pipes[pipe][1], "x", 1), 1); }

    std::array<std::array<int, 2>, 2> m_pipes{};
};

TEST_F(DescriptorWaitTest, ReportsTheReadyOnesInTheirPlaces) {
    send(1);
    const int fds[] = {reader(0), -1, reader(1)};
    // Without a deadline it returns for the one that is ready; a negative one is skipped.
    EXPECT_EQ(waitForReadable(fds, std::nullopt), (std::vector<bool>{false, false, true}));
    // A deadline already passed still reports what is ready.
    EXPECT_EQ(waitForReadable(fds, steady_clock::now() - 1s),
              (std::vector<bool>{false, false, true}));
    send(0);
    EXPECT_EQ(waitForReadable(fds, steady_clock::now()), (std::vector<bool>{true, false, true}));
}

TEST_F(DescriptorWaitTest, GivesUpAtTheDeadlineAndNotBefore) {
    const int fds[] = {reader(0), reader(1)};
    for (const auto wait : {0ms, 30ms}) {
        SCOPED_TRACE(wait.count());
        const auto deadline = steady_clock::now() + wait;
        EXPECT_EQ(waitForReadable(fds, deadline), (std::vector<bool>{false, false}));
        EXPECT_GE(steady_clock::now(), deadline);
    }
}

}  // namespace
}  // namespace bravik::platform
