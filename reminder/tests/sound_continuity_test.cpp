// sound_continuity_test.cpp - the alarm keeps sounding: the reminder program on the real device
// rings into a PulseAudio server of the test's own, whose null sink is recorded for 30 seconds,
// while a busy loop runs on every core.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <numbers>
#include <thread>

#include "common/file_descriptor.h"
#include "editing/clock_sound.h"
#include "platform/settings_store.h"
#include "testsupport/eventually.h"
#include "testsupport/temp_home.h"

extern char** environ;

namespace bravik::reminder {
namespace {

using namespace std::chrono_literals;

constexpr int kRecordingRate = 16000;
constexpr std::size_t kBlockSamples = kRecordingRate / 10;
constexpr int kSecondsListened = 30;
constexpr int kLongestSilenceAllowed = 20;  // blocks of 100 ms

// Starts program with the test's environment plus extra ("NAME=value"), standard input on
// /dev/null, standard output to out and standard error appended to log.
pid_t spawn(const std::string& program, const std::vector<std::string>& arguments,
            const std::vector<std::string>& extra, const std::string& log,
            const std::string& out = "/dev/null") {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& entry : extra) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    for (char** entry = environ; *entry; ++entry) {
        envp.push_back(*entry);
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = 0;
    const int error =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// A mono 16-bit WAV file of a sine at frequency, seconds long.
std::string sineWave(double frequency, double seconds) {
    constexpr std::uint32_t kRate = 22050;
    const auto count = static_cast<std::uint32_t>(seconds * kRate);
    std::string data;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto sample = static_cast<std::int16_t>(
            20000 * std::sin(2 * std::numbers::pi * frequency * i / kRate));
        data.append(reinterpret_cast<const char*>(&sample), 2);
    }
    const auto le32 = [](std::uint32_t v) { return std::string(reinterpret_cast<char*>(&v), 4); };
    const auto le16 = [](std::uint16_t v) { return std::string(reinterpret_cast<char*>(&v), 2); };
    return "RIFF" + le32(36 + count * 2) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(kRate) +
           le32(kRate * 2) + le16(2) + le16(16) + "data" + le32(count * 2) + data;
}

// What was heard of a recording (mono 16-bit at kRecordingRate), in blocks of 100 ms from the
// first audible block on: a block is audible when its level is above -50 dBFS (a null sink's
// monitor records exact zeros when nothing plays).
struct Hearing {
    bool started = false;
    int blocks = 0;
    int audible = 0;
    int longestSilence = 0;
};
Hearing hear(const std::string& recording, int blocksWanted) {
    Hearing hearing;
    const std::size_t samples = recording.size() / 2;
    int silence = 0;
    for (std::size_t start = 0; start + kBlockSamples <= samples; start += kBlockSamples) {
        double energy = 0;
        for (std::size_t i = start; i < start + kBlockSamples; ++i) {
            std::int16_t value;
            std::memcpy(&value, recording.data() + 2 * i, 2);
            energy += static_cast<double>(value) * value;
        }
        const bool audible = std::sqrt(energy / kBlockSamples) > 100;
        if (!hearing.started && !audible) {
            continue;
        }
        hearing.started = true;
        if (hearing.blocks == blocksWanted) {
            break;
        }
        ++hearing.blocks;
        if (audible) {
            ++hearing.audible;
            silence = 0;
        } else {
            hearing.longestSilence = std::max(hearing.longestSilence, ++silence);
        }
    }
    return hearing;
}

// One PulseAudio server of the test's own with a null sink, its recorder and its reminder.
struct Listener {
    std::string name;
    std::vector<std::string> arguments;
    std::string folder;
    pid_t server = -1;
    pid_t recorder = -1;
    pid_t reminder = -1;

    std::string serverAddress() const { return "unix:" + folder + "/run/native"; }
    std::string recording() const { return folder + "/recording.raw"; }
};

class SoundContinuityTest : public ::testing::Test {
protected:
    ~SoundContinuityTest() override {
        for (const pid_t child : m_children) {
            kill(child, SIGKILL);
        }
        for (const pid_t child : m_children) {
            waitpid(child, nullptr, 0);
        }
    }

    pid_t start(const std::string& program, const std::vector<std::string>& arguments,
                const std::vector<std::string>& extra, const std::string& log,
                const std::string& out = "/dev/null") {
        const pid_t pid = spawn(program, arguments, extra, log, out);
        if (pid > 0) {
            m_children.push_back(pid);
        }
        return pid;
    }

    void end(pid_t pid) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        std::erase(m_children, pid);
    }

    testsupport::TempHome m_home;
    std::vector<pid_t> m_children;
};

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
        Listener& listener = listeners[i];
        listener.folder = m_home.file("pulse" + std::to_string(i));
        m_home.write("pulse" + std::to_string(i) + "/server.pa",
                     "load-module module-null-sink sink_name=bravik_test\n"
                     "load-module module-native-protocol-unix auth-anonymous=1\n");
        // As root the server needs --system=false to run as a user's server; its runtime folder
        // keeps it apart from any server of the machine.
        listener.server = start("/usr/bin/pulseaudio",
                                {"-n", "--daemonize=no", "--exit-idle-time=-1", "--system=false",
                                 "--disallow-exit", "-F", listener.folder + "/server.pa"},
                                {"PULSE_RUNTIME_PATH=" + listener.folder + "/run"},
                                listener.folder + "/server.log");
        ASSERT_GT(listener.server, 0);
    }
    for (Listener& listener : listeners) {
        const bool up = testsupport::eventually(
            [&] { return std::filesystem::exists(listener.folder + "/run/native"); }, 15s);
        if (!up) {
            GTEST_SKIP() << "pulseaudio cannot start here: "
                         << files::readFile(listener.folder + "/server.log");
        }
        listener.recorder =
            start("/usr/bin/parec",
                  {"--server=" + listener.serverAddress(), "--device=bravik_test.monitor", "--raw",
                   "--format=s16le", "--channels=1", "--rate=" + std::to_string(kRecordingRate),
                   "--latency-msec=50"},
                  {}, listener.folder + "/parec.log", listener.recording());
    }

    // One busy loop per core, as a build or a backup at the alarm's time.
    std::vector<pid_t> loads;
    for (unsigned core = 0; core < std::max(1u, std::thread::hardware_concurrency()); ++core) {
        loads.push_back(start("/bin/sh", {"-c", "while :; do :; done"}, {}, "/dev/null"));
    }
    for (Listener& listener : listeners) {
        listener.reminder =
            start(REMINDER_PATH, listener.arguments,
                  {"BRAVIK_DEVICE=linux", "PULSE_SERVER=" + listener.serverAddress()},
                  listener.folder + "/reminder.log");
    }
    // The sounds start within a few seconds; each is then listened to for 30 s.
    const auto deadline = std::chrono::steady_clock::now() + 40s;
    const auto allHeard = [&] {
        for (const Listener& listener : listeners) {
            if (hear(files::readFile(listener.recording(), 64 * files::kDefaultReadLimit),
                     kSecondsListened * 10)
                    .blocks < kSecondsListened * 10) {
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
        end(listener.recorder);
        end(listener.server);
    }

    for (const Listener& listener : listeners) {
        SCOPED_TRACE(listener.name);
        const Hearing hearing =
            hear(files::readFile(listener.recording(), 64 * files::kDefaultReadLimit),
                 kSecondsListened * 10);
        std::cout << listener.name << ": heard " << hearing.audible / 10.0 << " s of "
                  << hearing.blocks / 10.0 << " s, longest silence "
                  << hearing.longestSilence / 10.0 << " s\n";
        EXPECT_TRUE(hearing.started) << "never heard; the reminder said: "
                                     << files::readFile(listener.folder + "/reminder.log");
        EXPECT_EQ(hearing.blocks, kSecondsListened * 10) << "the recording ended early";
        EXPECT_LE(hearing.longestSilence, kLongestSilenceAllowed)
            << "the reminder said: " << files::readFile(listener.folder + "/reminder.log");
    }
}

}  // namespace bravik::reminder
