// single_instance_test.cpp - a second console activates the running one and ends; a start waits
// while a console is starting; a closing console lets the next start become the console.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <filesystem>
#include <memory>

#include "console/single_instance.h"
#include "testsupport/temp_home.h"
#include "ui/text_conversion.h"

namespace bravik::console {
namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    // Starts the console program as a user would, in this test's home.
    void startConsole(QProcess& process) {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(BRAVIKMC_PATH, {});
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    testsupport::TempHome m_home;
};

TEST_F(SingleInstanceTest, ASecondStartActivatesTheRunningConsoleAndExitsWithZero) {
    SingleInstance running;
    int activations = 0;
    running.listen([&] { ++activations; });
    running.releaseStartupLock();

    QProcess second;
    startConsole(second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(activations, 1);
}

TEST_F(SingleInstanceTest, AStartDuringStartUpWaitsUntilTheWindowExists) {
    SingleInstance starting;  // holds the start-up lock, as a console creating its window
    QProcess second;
    startConsole(second);
    QTest::qWait(300);
    EXPECT_EQ(second.state(), QProcess::Running);

    int activations = 0;
    starting.listen([&] { ++activations; });
    starting.releaseStartupLock();
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(activations, 1);
}

TEST_F(SingleInstanceTest, StartsWhileTheProgramRunsActivateItOneAfterAnotherAndExit) {
    // No notification service is started from this test.
    testsupport::ScopedEnvironment noService("BRAVIK_NOTIFYD", m_home.file("no-notifyd"));
    QProcess first;
    startConsole(first);
    const std::string socket = ui::fromQString(SingleInstance::socketPath());
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(socket); }, 10000));

    QProcess later[3];
    for (QProcess& process : later) {
        startConsole(process);
    }
    for (QProcess& process : later) {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(5000);
}

TEST_F(SingleInstanceTest, AStartWhileTheConsoleClosesBecomesTheConsole) {
    auto first = std::make_unique<SingleInstance>();
    first->listen([] {});
    first->releaseStartupLock();
    {
        SingleInstance next;
        // The first console's window is gone and it has stopped listening: nobody answers.
        first->stopListening();
        EXPECT_FALSE(next.activateRunning());
        next.listen([] {});
    }
    first.reset();
}

}  // namespace
}  // namespace bravik::console
