// display_fallback_test.cpp - an alarm without a screen still rings: the reminder program with
// a display that does not exist, heard on a PulseAudio null sink of the test's own.
#include <signal.h>
#include <sys/wait.h>

#include <thread>

#include "editing/clock_sound.h"
#include "platform/settings_store.h"
#include "reminder/tests/null_sink_test.h"

namespace bravik::reminder {
namespace {

using namespace std::chrono_literals;
using DisplayFallbackTest = NullSinkTest;

constexpr int kBlocksWanted = 30;  // 3 s

TEST_F(DisplayFallbackTest, AnAlarmWithoutADisplayRingsAndEndsOnSigterm) {
    // A display number that no server listens on, and nothing else to fall back to.
    std::string display = ":77";
    while (std::filesystem::exists("/tmp/.X11-unix/X" + display.substr(1))) {
        display += "7";
    }
    const testsupport::ScopedEnvironment x11("DISPLAY", display);
    const testsupport::ScopedEnvironment wayland("WAYLAND_DISPLAY", std::nullopt);
    const testsupport::ScopedEnvironment platform("QT_QPA_PLATFORM", std::nullopt);
    // No clock sound: the run rings the shipped tone.
    platform::SettingsStore settings = platform::SettingsStore::openDefault();
    settings.write(settings::Hive::CurrentUser, editing::kClockSoundKey, editing::kClockSoundValue,
                   settings::Value::string("*none*"));

    NullSink sink = startServer("pulse");
    ASSERT_GT(sink.server, 0);
    if (const auto failure = startRecording(sink)) {
        GTEST_SKIP() << "pulseaudio cannot start here: " << *failure;
    }
    const std::string log = m_home.file("reminder.log");
    // The sound server's and the system bus's client libraries keep process-wide objects that
    // they never free; the leak checker of the sanitized build would report them at exit.
    m_home.write("leaks.supp", "leak:libpulse.so\nleak:libdbus-1.so\n");
    const pid_t reminder = start(REMINDER_PATH, {"-t", "7:00"},
                                 {"BRAVIK_DEVICE=linux", "PULSE_SERVER=" + sink.serverAddress(),
                                  "LSAN_OPTIONS=suppressions=" + m_home.file("leaks.supp")},
                                 log);
    ASSERT_GT(reminder, 0);
    const bool heard = testsupport::eventually(
        [&] { return hear(sink.heard(), kBlocksWanted).blocks == kBlocksWanted; }, 30s);
    // Still ringing: the missing window did not end it.
    EXPECT_EQ(waitpid(reminder, nullptr, WNOHANG), 0) << files::readFile(log);
    const int status = end(reminder);

    EXPECT_TRUE(heard) << "the reminder said: " << files::readFile(log);
    // The tone beeps with pauses; most of it is sound all the same.
    EXPECT_GE(hear(sink.heard(), kBlocksWanted).audible, kBlocksWanted / 3);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "wait status " << status << ": " << files::readFile(log);
    const std::string said = files::readFile(log);
    EXPECT_NE(said.find("the alarm window cannot be shown (DISPLAY=" + display), std::string::npos)
        << said;
    // Qt did not try the display itself.
    EXPECT_EQ(said.find("qt.qpa.xcb"), std::string::npos) << said;
}

}  // namespace
}  // namespace bravik::reminder
