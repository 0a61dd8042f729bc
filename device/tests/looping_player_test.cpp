// looping_player_test.cpp - the looping player against outputs of the test's own: it plays the
// decoded sound again from memory, and its watchdog notices an output that stops playing.
#include "device/linux/looping_player.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QIODevice>
#include <cmath>
#include <numbers>

#include "testsupport/eventually.h"
#include "testsupport/temp_home.h"

namespace bravik::device {
namespace {

using namespace std::chrono_literals;

// A mono 16-bit WAV file of a loud sine, seconds long.
std::string sineWave(double seconds) {
    constexpr std::uint32_t kRate = 8000;
    const auto count = static_cast<std::uint32_t>(seconds * kRate);
    std::string data;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto sample =
            static_cast<std::int16_t>(20000 * std::sin(2 * std::numbers::pi * 440 * i / kRate));
        data.append(reinterpret_cast<const char*>(&sample), 2);
    }
    const auto le32 = [](std::uint32_t v) { return std::string(reinterpret_cast<char*>(&v), 4); };
    const auto le16 = [](std::uint16_t v) { return std::string(reinterpret_cast<char*>(&v), 2); };
    return "RIFF" + le32(36 + count * 2) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(kRate) +
           le32(kRate * 2) + le16(2) + le16(16) + "data" + le32(count * 2) + data;
}

// What the outputs of one test heard, and whether they play.
struct Outputs {
    // The outputs made before this one stall after five pulls; it and those after it play on.
    int firstWorking = 1;
    int made = 0;
    std::uint64_t loudBytes = 0;
    std::uint64_t silentBytes = 0;
};

// Pulls 100 ms of samples each time it is asked how much it played, until it stalls.
class FakeOutput final : public PcmOutput {
public:
    FakeOutput(const QAudioFormat& format, QIODevice& source, Outputs& outputs)
        : m_format(format),
          m_source(source),
          m_outputs(outputs),
          m_pullsLeft(++outputs.made >= outputs.firstWorking ? -1 : 5) {}

    std::chrono::microseconds played() const override {
        if (m_pullsLeft != 0) {
            --m_pullsLeft;
            QByteArray chunk = m_source.read(m_format.bytesForDuration(100'000));
            for (const char byte : chunk) {
                (byte != 0 ? m_outputs.loudBytes : m_outputs.silentBytes) += 1;
            }
            m_played += 100ms;
        }
        return m_played;
    }
    std::string error() const override { return {}; }

private:
    QAudioFormat m_format;
    QIODevice& m_source;
    Outputs& m_outputs;
    // Negative for an output that never stalls.
    mutable int m_pullsLeft;
    mutable std::chrono::microseconds m_played{0};
};

class LoopingPlayerTest : public ::testing::Test {
protected:
    std::unique_ptr<LoopingPlayer> play(double seconds) {
        m_home.write("la.wav", sineWave(seconds));
        return std::make_unique<LoopingPlayer>(
            m_home.file("la.wav"),
            [this](const QAudioFormat& format, QIODevice& source) {
                return std::make_unique<FakeOutput>(format, source, m_outputs);
            },
            LoopingPlayer::Timing{20ms, 300ms});
    }

    template <typename Condition>
    bool eventually(Condition condition, std::chrono::milliseconds patience = 10s) {
        return testsupport::eventually(
            [&] {
                QCoreApplication::processEvents();
                return condition();
            },
            patience);
    }

    testsupport::TempHome m_home;
    int m_argc = 1;
    char m_name[13] = "device_tests";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication m_application{m_argc, m_argv};
    Outputs m_outputs;
};

}  // namespace

TEST_F(LoopingPlayerTest, TheSoundEndsAtItsEndAndPlaysAgainFromMemory) {
    const auto player = play(0.5);
    ASSERT_TRUE(eventually([&] { return player->position() > 0ms; }));
    // At the end the player is back at the start and the output hears silence.
    ASSERT_TRUE(eventually([&] { return player->position() == 0ms && m_outputs.silentBytes > 0; }));
    const std::uint64_t loudOnce = m_outputs.loudBytes;
    EXPECT_GT(loudOnce, 0u);
    player->play();
    ASSERT_TRUE(eventually([&] { return m_outputs.loudBytes > loudOnce; }));
    EXPECT_EQ(m_outputs.made, 1) << "playing again opened another output";
    EXPECT_EQ(player->error(), "");
}

TEST_F(LoopingPlayerTest, AnOutputThatStallsIsMadeAgainAndTheSecondStallIsAnError) {
    const struct {
        const char* name;
        int firstWorking;
        int made;
        const char* error;
    } kCases[] = {
        // The first output plays for a while and stalls; the second plays on.
        {"one stall", 2, 2, ""},
        // The output made again stalls too.
        {"two stalls", 3, 2, LoopingPlayer::kStalled},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        m_outputs = Outputs{.firstWorking = c.firstWorking};
        const auto player = play(1.0);
        ASSERT_TRUE(eventually([&] { return m_outputs.made >= c.made; }));
        // Long enough for the watchdog to see a second stall.
        EXPECT_FALSE(eventually([&] { return m_outputs.made > c.made; }, 1500ms));
        EXPECT_EQ(player->error(), c.error);
        EXPECT_EQ(player->outputsMade(), c.made);
    }
}

TEST_F(LoopingPlayerTest, AStoppedPlayerHasNoOutputToWatch) {
    m_outputs.firstWorking = 2;
    const auto player = play(1.0);
    ASSERT_TRUE(eventually([&] { return m_outputs.made == 1; }));
    player->stop();
    EXPECT_FALSE(eventually([&] { return m_outputs.made > 1; }, 1s));
    EXPECT_EQ(player->error(), "");
    EXPECT_EQ(player->position(), 0ms);
}

TEST_F(LoopingPlayerTest, AFileThatCannotBeDecodedSaysWhy) {
    m_home.write("noise.oga", "this is not a sound file at all");
    LoopingPlayer player(m_home.file("noise.oga"),
                         [this](const QAudioFormat& format, QIODevice& source) {
                             return std::make_unique<FakeOutput>(format, source, m_outputs);
                         },
                         {});
    EXPECT_TRUE(eventually([&] { return !player.error().empty(); }, 20s));
    EXPECT_EQ(m_outputs.made, 0);
}

}  // namespace bravik::device
