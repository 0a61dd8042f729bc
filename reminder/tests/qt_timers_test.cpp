// qt_timers_test.cpp - the alarm window's timers on Qt's event loop never expire early.
#include "reminder/qt_timers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <map>
#include <vector>

#include "testsupport/eventually.h"

namespace bravik::reminder {

TEST(QtTimersTest, APeriodOfNMillisecondsLastsAtLeastNMilliseconds) {
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    const std::map<TimerId, milliseconds> periods = {{TimerId::RingDelay, milliseconds(300)},
                                                     {TimerId::VolumeRamp, milliseconds(200)}};
    QtTimers timers;
    std::map<TimerId, std::vector<Clock::time_point>> expiries;
    timers.setHandler([&](TimerId id) { expiries[id].push_back(Clock::now()); });
    const auto start = Clock::now();
    for (const auto& [id, period] : periods) {
        timers.start(id, period);
    }
    ASSERT_TRUE(testsupport::eventually(
        [&] {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            return expiries[TimerId::RingDelay].size() >= 4 &&
                   expiries[TimerId::VolumeRamp].size() >= 6;
        },
        std::chrono::seconds(10)));
    for (const auto& [id, period] : periods) {
        SCOPED_TRACE(period.count());
        // A repeating timer counts from its start: the k-th expiry comes k periods after it.
        for (std::size_t k = 0; k < expiries[id].size(); ++k) {
            EXPECT_GE(expiries[id][k] - start, period * static_cast<int>(k + 1)) << "expiry " << k;
        }
    }
}

}  // namespace bravik::reminder
