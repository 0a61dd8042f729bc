// logind_sleep_guard_test.cpp - the sleep guard against python3-dbusmock's logind on a system
// bus of the test's own.
#include "device/linux/logind_sleep_guard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "device/tests/mock_logind.h"
#include "testsupport/temp_home.h"

namespace bravik::device {
namespace {

using namespace std::chrono_literals;

TEST(LogindSleepGuardTest, AHoldIsABlockingSleepAndIdleInhibitorUntilItIsReleased) {
    testsupport::TempHome home;
    MockLogind logind(home.file("bus"));
    if (const auto failure = logind.startMock()) {
        GTEST_SKIP() << *failure;
    }
    int argc = 1;
    char name[] = "device_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    // The answer comes through the event loop.
    const auto listed = [&](const std::vector<ListedInhibitor>& expected) {
        return testsupport::eventually(
            [&] {
                QCoreApplication::processEvents();
                return logind.inhibitors() == expected;
            },
            10s);
    };
    const ListedInhibitor alarm{"sleep:idle", "Bravik", "7:00 AM: Wake up", "block"};
    // The process's system-bus connection would outlive this bus when the test is repeated.
    LogindSleepGuard guard(logind.connection());

    auto hold = guard.hold("7:00 AM: Wake up");
    EXPECT_TRUE(listed({alarm}));
    hold.reset();
    EXPECT_TRUE(listed({})) << "the descriptor is closed when the hold goes";

    // Released before logind answered: the descriptor is closed as it comes.
    guard.hold("7:00 AM: Wake up").reset();
    auto second = guard.hold("7:05 AM");
    EXPECT_TRUE(listed({{"sleep:idle", "Bravik", "7:05 AM", "block"}}));
    second.reset();
    EXPECT_TRUE(listed({}));
}

}  // namespace
}  // namespace bravik::device
