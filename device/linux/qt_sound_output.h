// qt_sound_output.h - playing sound files with Qt Multimedia.
#pragma once

#include "device/sound_output.h"

namespace bravik::device {

// A QMediaPlayer with its own QAudioOutput at full volume on the default output device. Qt
// Multimedia shows no dialog; the player's error text is the player's error().
class QtSoundOutput final : public SoundOutput {
public:
    std::unique_ptr<MediaPlayer> play(const std::string& path) override;
};

}  // namespace bravik::device
