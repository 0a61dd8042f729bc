// qt_sound_output.cpp - QMediaPlayer and QAudioOutput.
#include "device/linux/qt_sound_output.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <string>

namespace bravik::device {
namespace {

constexpr const char* kNoAudioOutput = "No audio output device";

class QtMediaPlayer final : public MediaPlayer {
public:
    explicit QtMediaPlayer(const std::string& path) {
        // Without an output device Qt's player plays into nothing and reports no error (its
        // sink only warns that it cannot connect).
        if (QMediaDevices::audioOutputs().isEmpty()) {
            m_error = kNoAudioOutput;
        }
        m_output.setVolume(1.0f);
        m_player.setAudioOutput(&m_output);
        // The error arrives from the event loop, after the source was set or while it plays.
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred,
                         [this](QMediaPlayer::Error, const QString& text) {
                             m_error = text.isEmpty() ? "playback failed" : text.toStdString();
                         });
        m_player.setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
        m_player.play();
    }

    void play() override { m_player.play(); }
    void stop() override { m_player.stop(); }

    std::chrono::milliseconds position() const override {
        // At the end of the media the player stops; whatever position it reports then, the
        // sound is over and counts as back at its start.
        if (m_player.playbackState() == QMediaPlayer::StoppedState) {
            return std::chrono::milliseconds(0);
        }
        return std::chrono::milliseconds(m_player.position());
    }

    std::string error() const override { return m_error; }

private:
    std::string m_error;
    QAudioOutput m_output;
    QMediaPlayer m_player;
};

}  // namespace

std::unique_ptr<MediaPlayer> QtSoundOutput::play(const std::string& path) {
    return std::make_unique<QtMediaPlayer>(path);
}

}  // namespace bravik::device
