// null_sink_test.h - tests that hear the reminder: private PulseAudio servers with a null sink
// each, whose monitor is recorded with parec, and the processes a test starts.
#pragma once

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
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "common/file_descriptor.h"
#include "testsupport/eventually.h"
#include "testsupport/temp_home.h"

extern char** environ;

namespace bravik::reminder {

constexpr int kRecordingRate = 16000;
constexpr std::size_t kBlockSamples = kRecordingRate / 10;

// Starts program with the test's environment plus extra ("NAME=value"), standard input on
// /dev/null, standard output to out and standard error appended to log.
inline pid_t spawn(const std::string& program, const std::vector<std::string>& arguments,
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
inline std::string sineWave(double frequency, double seconds) {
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
inline Hearing hear(const std::string& recording, int blocksWanted) {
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

// A PulseAudio server of the test's own with a null sink, and its recorder.
struct NullSink {
    std::string folder;
    pid_t server = -1;
    pid_t recorder = -1;

    std::string serverAddress() const { return "unix:" + folder + "/run/native"; }
    std::string recording() const { return folder + "/recording.raw"; }
    std::string heard() const {
        return files::readFile(recording(), 64 * files::kDefaultReadLimit);
    }
};

// The processes a test starts, killed at its end, in a fresh home.
class NullSinkTest : public ::testing::Test {
protected:
    ~NullSinkTest() override {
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

    // Ends pid with SIGTERM and returns its wait status.
    int end(pid_t pid) {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        std::erase(m_children, pid);
        return status;
    }

    // Starts a server in the folder name below the home; it takes a moment to listen.
    NullSink startServer(const std::string& name) {
        NullSink sink;
        sink.folder = m_home.file(name);
        m_home.write(name + "/server.pa",
                     "load-module module-null-sink sink_name=bravik_test\n"
                     "load-module module-native-protocol-unix auth-anonymous=1\n");
        // As root the server needs --system=false to run as a user's server; its runtime folder
        // keeps it apart from any server of the machine.
        sink.server =
            start("/usr/bin/pulseaudio",
                  {"-n", "--daemonize=no", "--exit-idle-time=-1", "--system=false",
                   "--disallow-exit", "-F", sink.folder + "/server.pa"},
                  {"PULSE_RUNTIME_PATH=" + sink.folder + "/run"}, sink.folder + "/server.log");
        return sink;
    }

    // Waits for the server to listen and starts recording its sink; the server's log when it
    // did not come up.
    std::optional<std::string> startRecording(NullSink& sink) {
        using namespace std::chrono_literals;
        const bool up = testsupport::eventually(
            [&] { return std::filesystem::exists(sink.folder + "/run/native"); }, 15s);
        if (!up) {
            return files::readFile(sink.folder + "/server.log");
        }
        sink.recorder = start("/usr/bin/parec",
                              {"--server=" + sink.serverAddress(), "--device=bravik_test.monitor",
                               "--raw", "--format=s16le", "--channels=1",
                               "--rate=" + std::to_string(kRecordingRate), "--latency-msec=50"},
                              {}, sink.folder + "/parec.log", sink.recording());
        return std::nullopt;
    }

    testsupport::TempHome m_home;
    std::vector<pid_t> m_children;
};

}  // namespace bravik::reminder
