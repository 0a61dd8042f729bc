// looping_player.h - a sound file decoded into memory and played from there, with a watchdog
// on the output.
#pragma once

#include <QAudioDecoder>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>

#include "device/linux/pcm_output.h"
#include "device/sound_output.h"

namespace bravik::device {

// Plays one sound file as a MediaPlayer: the file is decoded once, into memory, and every
// repetition is played from there through one long-lived output stream, so that starting the
// sound again opens no file and builds no media pipeline. Playback starts with the first
// decoded buffer; decoding goes on beside it. Between the end of the sound and the next play()
// the stream plays silence, so it stays open and its played time keeps rising.
//
// The watchdog: every checkPeriod the output's played time is read. When it has not risen for
// stallLimit, the output is made anew; when that happens a second time, the player gives up and
// its error() names the reason, so that its owner rings something else. A file that cannot be
// decoded, or that holds no sound, is an error() too.
//
// Needs a running QCoreApplication; decoding, the output's pulls and the watchdog all run on
// the event loop of the thread that made the player.
class LoopingPlayer final : public MediaPlayer {
public:
    struct Timing {
        std::chrono::milliseconds checkPeriod{250};
        std::chrono::milliseconds stallLimit{1000};
    };

    // The text of error() when the output stalled twice and said nothing itself.
    static constexpr const char* kStalled = "the audio output stopped playing";

    LoopingPlayer(const std::string& path, PcmOutputFactory makeOutput, Timing timing);
    ~LoopingPlayer() override;
    LoopingPlayer(const LoopingPlayer&) = delete;
    LoopingPlayer& operator=(const LoopingPlayer&) = delete;

    void play() override;
    void stop() override;
    std::chrono::milliseconds position() const override;
    std::string error() const override { return m_error; }

    // How many outputs the player has made.
    int outputsMade() const { return m_outputsMade; }

private:
    class Samples;

    void takeBuffer();
    void decodingEnded();
    void decodingFailed();
    void openOutput();
    void watch();
    void fail(const std::string& reason);

    PcmOutputFactory m_makeOutput;
    Timing m_timing;
    std::string m_error;
    std::unique_ptr<Samples> m_samples;
    QAudioDecoder m_decoder;
    QTimer m_watchdog;
    // Made after the samples and destroyed before them: it pulls from them while it lives.
    std::unique_ptr<PcmOutput> m_output;
    std::chrono::microseconds m_lastPlayed{0};
    std::chrono::steady_clock::time_point m_lastProgress;
    // Whether the owner wants sound: false after stop() until play().
    bool m_wanted = true;
    int m_stalls = 0;
    int m_outputsMade = 0;
};

}  // namespace bravik::device
