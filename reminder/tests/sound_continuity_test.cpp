// sound_continuity_test.cpp - the alarm keeps sounding: the reminder program on the real device
// rings into a PulseAudio server of the test's own, whose null sink is recorded for 30 seconds,
// while a busy loop runs on every core.
#include <iostream>
#include <thread>

#include "editing/clock_sound.h"
#include "platform/settings_store.h"
#include "reminder/tests/null_sink_test.h"

namespace bravik::reminder {
namespace {

using namespace std::chrono_literals;

constexpr int kSecondsListened = 30;
constexpr int kLongestSilenceAllowed = 20;  // blocks of 100 ms

// One server, its recording and its reminder.
struct Listener {
    std::string name;
    std::vector<std::string> arguments;
    NullSink sink;
    pid_t reminder = -1;
};

using SoundContinuityTest = NullSinkTest;

}  // namespace

TEST_F(SoundContinuityTest, EverySoundIsHeardForThirtySecondsOnABusyMachine) {
    const std::string clockSound = "/usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga";
    if (!std::filesystem::exists(clockSound)) {
        GTEST_SKIP() << "no freedesktop sound theme";
    }
    // No clock sound: a run without a task rings the shipped tone.
    platform::SettingsStore settings = platform::SettingsStore::openDefault();
    settings.write(settings::Hive::CurrentUser, editing::kClockSoundKey, editing::kClockSoundValue,
                   settings::Value::string("*none*"));
    m_home.write("sounds/la.wav", sineWave(440, 2.0));
    m_home.write("Wav.task", "<task><reminder sound=\"" + m_home.file("sounds/la.wav") +
                                 "\"><message>Wav</message></reminder></task>");
    m_home.write("Clock.task", "<task><reminder sound=\"" + clockSound +
                                   "\"><message>Clock</message></reminder></task>");
    std::vector<Listener> listeners = {
        {"the alarm tone", {}, {}},
        {"the freedesktop clock sound", {"-t", "7:00", m_home.file("Clock.task")}, {}},
        {"a 2 s WAV", {"-t", "7:00", m_home.file("Wav.task")}, {}},
    };

    // A server each, so that the three recordings hear one sound each.
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        listeners[i].sink = startServer("pulse" + std::to_string(i));
        ASSERT_GT(listeners[i].sink.server, 0);
    }
    for (Listener& listener : listeners) {
        if (const auto failure = startRecording(listener.sink)) {
            GTEST_SKIP() << "pulseaudio cannot start here: " << *failure;
        }
    }

    // One busy loop per core, as a build or a backup at the alarm's time.
    std::vector<pid_t> loads;
    for (unsigned core = 0; core < std::max(1u, std::thread::hardware_concurrency()); ++core) {
        loads.push_back(start("/bin/sh", {"-c", "while :; do :; done"}, {}, "/dev/null"));
    }
    for (Listener& listener : listeners) {
        listener.reminder =
            start(REMINDER_PATH, listener.arguments,
                  {"BRAVIK_DEVICE=linux", "PULSE_SERVER=" + listener.sink.serverAddress()},
                  listener.sink.folder + "/reminder.log");
    }
    // The sounds start within a few seconds; each is then listened to for 30 s.
    const auto deadline = std::chrono::steady_clock::now() + 40s;
    const auto allHeard = [&] {
        for (const Listener& listener : listeners) {
            if (hear(listener.sink.heard(), kSecondsListened * 10).blocks < kSecondsListened * 10) {
                return false;
            }
        }
        return true;
    };
    while (!allHeard() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(500ms);
    }
    for (const pid_t load : loads) {
        end(load);
    }
    for (const Listener& listener : listeners) {
        end(listener.reminder);
        end(listener.sink.recorder);
        end(listener.sink.server);
    }

    for (const Listener& listener : listeners) {
        SCOPED_TRACE(listener.name);
        const Hearing hearing = hear(listener.sink.heard(), kSecondsListened * 10);
        std::cout << listener.name << ": heard " << hearing.audible / 10.0 << " s of "
                  << hearing.blocks / 10.0 << " s, longest silence "
                  << hearing.longestSilence / 10.0 << " s\n";
        EXPECT_TRUE(hearing.started) << "never heard; the reminder said: "
                                     << files::readFile(listener.sink.folder + "/reminder.log");
        EXPECT_EQ(hearing.blocks, kSecondsListened * 10) << "the recording ended early";
        EXPECT_LE(hearing.longestSilence, kLongestSilenceAllowed)
            << "the reminder said: " << files::readFile(listener.sink.folder + "/reminder.log");
    }
}

}  // namespace bravik::reminder
