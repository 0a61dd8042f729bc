// alarm_timer_test.cpp - the wall-clock timer expires at its instant and only then.
#include "platform/alarm_timer.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <ctime>

namespace bravik {

namespace {

bool readableWithin(const platform::AlarmTimer& timer, int milliseconds) {
    pollfd fd{timer.fd(), POLLIN, 0};
    return poll(&fd, 1, milliseconds) == 1;
}

}  // namespace

TEST(AlarmTimerTest, ExpiresAtItsInstant) {
    platform::AlarmTimer timer;
    EXPECT_EQ(timer.read(), platform::AlarmTimer::Event::None);

    timer.armAt(std::time(nullptr) + 3600);
    EXPECT_FALSE(readableWithin(timer, 100));
    EXPECT_EQ(timer.read(), platform::AlarmTimer::Event::None);

    // Arming again replaces the instant; one that passed already expires at once.
    timer.armAt(std::time(nullptr) - 1);
    EXPECT_TRUE(readableWithin(timer, 1000));
    EXPECT_EQ(timer.read(), platform::AlarmTimer::Event::Expired);
    EXPECT_EQ(timer.read(), platform::AlarmTimer::Event::None);

    timer.armAt(std::time(nullptr) + 1);
    EXPECT_TRUE(readableWithin(timer, 3000));
    EXPECT_EQ(timer.read(), platform::AlarmTimer::Event::Expired);
}

}  // namespace bravik
