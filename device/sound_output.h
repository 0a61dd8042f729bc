// sound_output.h - playing a sound file on the device.
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace bravik::device {

// One sound file being played. Playback stops at the end of the file and goes back to the
// start; play() starts it again.
class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;
    // Starts playback from the current position (the start, after the end or a stop).
    virtual void play() = 0;
    // Stops playback and goes back to the start.
    virtual void stop() = 0;
    // The playback position; exactly zero before playback has begun and after it has ended or
    // was stopped.
    virtual std::chrono::milliseconds position() const = 0;
    // Why the file cannot be played, once the player has found out (no audio output, a file it
    // cannot decode); empty while nothing is known to be wrong.
    virtual std::string error() const = 0;
};

// The device's sound output.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // A player for the file at path, at its own full volume (the device volume alone sets the
    // loudness), which starts playing at once. It never shows a dialog: a file that cannot be
    // played is silence, and the player's error() says why. Throws faults::COMFault when no
    // player can be made.
    virtual std::unique_ptr<MediaPlayer> play(const std::string& path) = 0;
};

}  // namespace bravik::device
