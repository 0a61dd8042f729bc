// qt_sound_output.h - playing sound files with Qt Multimedia.
#pragma once

#include "device/sound_output.h"

namespace bravik::device {

// Each file is decoded by QAudioDecoder and played from memory through a QAudioSink at full
// volume on the default output device (LoopingPlayer, QtPcmOutput). Qt Multimedia shows no
// dialog; what goes wrong is the player's error().
class QtSoundOutput final : public SoundOutput {
public:
    std::unique_ptr<MediaPlayer> play(const std::string& path) override;
};

}  // namespace bravik::device
