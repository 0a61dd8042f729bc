// qt_sound_output.cpp - the looping player on Qt's audio output.
#include "device/linux/qt_sound_output.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <string>

#include "device/linux/looping_player.h"
#include "device/linux/qt_pcm_output.h"

namespace bravik::device {
namespace {

constexpr const char* kNoAudioOutput = "No audio output device";

// A player that knows from the start that it cannot play.
class FailedPlayer final : public MediaPlayer {
public:
    explicit FailedPlayer(std::string error) : m_error(std::move(error)) {}
    void play() override {}
    void stop() override {}
    std::chrono::milliseconds position() const override { return std::chrono::milliseconds(0); }
    std::string error() const override { return m_error; }

private:
    std::string m_error;
};

}  // namespace

std::unique_ptr<MediaPlayer> QtSoundOutput::play(const std::string& path) {
    // Without an output device a stream plays into nothing and reports no error.
    if (QMediaDevices::audioOutputs().isEmpty()) {
        return std::make_unique<FailedPlayer>(kNoAudioOutput);
    }
    return std::make_unique<LoopingPlayer>(path, &QtPcmOutput::make, LoopingPlayer::Timing{});
}

}  // namespace bravik::device
