// sleep_hold_test.cpp - the reminder program keeps the machine awake while it rings: its
// inhibitor as python3-dbusmock's logind lists it, on a system bus of the test's own.
#include <signal.h>
#include <sys/wait.h>

#include "device/tests/mock_logind.h"
#include "platform/settings_store.h"
#include "reminder/tests/null_sink_test.h"

namespace bravik::reminder {
namespace {

using namespace std::chrono_literals;
using SleepHoldTest = NullSinkTest;

TEST_F(SleepHoldTest, TheRingingReminderHoldsAnInhibitorUntilTheActivityTimeout) {
    device::MockLogind logind(m_home.file("bus"));
    if (const auto failure = logind.startMock()) {
        GTEST_SKIP() << *failure;
    }
    platform::SettingsStore settings = platform::SettingsStore::openDefault();
    settings.write(settings::Hive::LocalMachine, settings::kBravikKey, settings::kActivityTimeout,
                   settings::Value::dword(4000));
    m_home.write("Alarm.task",
                 "<task><reminder><message>Wake up\nand go</message></reminder></task>");
    // The real device, ringing into nowhere: the sound is not what is looked at here. The
    // window's title (time and task name) and the first line of the message name the alarm.
    const std::vector<std::string> environment = {"BRAVIK_DEVICE=linux",
                                                  "PULSE_SERVER=unix:" + m_home.file("no-pulse")};
    const std::string log = m_home.file("reminder.log");
    const pid_t reminder =
        start(REMINDER_PATH, {"-t", "7:00 AM", m_home.file("Alarm.task")}, environment, log);
    ASSERT_GT(reminder, 0);

    const std::vector<device::ListedInhibitor> held = {
        {"sleep:idle", "Bravik", "7:00 AM Alarm: Wake up", "block"}};
    EXPECT_TRUE(testsupport::eventually([&] { return logind.inhibitors() == held; }, 10s))
        << logind.listing() << "\n"
        << files::readFile(log);
    // The activity timeout silences the alarm and leaves its window: the inhibitor goes then.
    EXPECT_TRUE(testsupport::eventually(
        [&] { return logind.inhibitors() == std::vector<device::ListedInhibitor>{}; }, 15s));
    EXPECT_EQ(waitpid(reminder, nullptr, WNOHANG), 0) << "the window stays open";
    const int status = end(reminder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << files::readFile(log);

    // A signal ends it while it rings: the inhibitor goes with it.
    const pid_t second =
        start(REMINDER_PATH, {"-t", "7:00 AM", m_home.file("Alarm.task")}, environment, log);
    EXPECT_TRUE(testsupport::eventually([&] { return logind.inhibitors() == held; }, 10s));
    end(second);
    EXPECT_TRUE(testsupport::eventually(
        [&] { return logind.inhibitors() == std::vector<device::ListedInhibitor>{}; }, 5s));
}

TEST_F(SleepHoldTest, WithoutASystemBusTheAlarmRingsAndSaysNothingOfIt) {
    NullSink sink = startServer("pulse");
    ASSERT_GT(sink.server, 0);
    if (const auto failure = startRecording(sink)) {
        GTEST_SKIP() << "pulseaudio cannot start here: " << *failure;
    }
    const std::string log = m_home.file("reminder.log");
    const pid_t reminder = start(REMINDER_PATH, {"-t", "7:00 AM"},
                                 {"BRAVIK_DEVICE=linux", "PULSE_SERVER=" + sink.serverAddress(),
                                  "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + m_home.file("no-bus")},
                                 log);
    ASSERT_GT(reminder, 0);
    EXPECT_TRUE(testsupport::eventually([&] { return hear(sink.heard(), 10).blocks == 10; }, 20s))
        << files::readFile(log);
    EXPECT_EQ(waitpid(reminder, nullptr, WNOHANG), 0) << files::readFile(log);
    end(reminder);
    EXPECT_EQ(files::readFile(log).find("awake"), std::string::npos) << files::readFile(log);
}

}  // namespace
}  // namespace bravik::reminder
