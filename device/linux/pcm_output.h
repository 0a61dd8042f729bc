// pcm_output.h - a stream of decoded samples to the machine's audio output.
#pragma once

#include <QAudioFormat>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QIODevice;

namespace bravik::device {

// One open playback stream that pulls its samples from a source device for as long as it lives.
// It starts when it is made and stops when it is destroyed; its source must outlive it.
class PcmOutput {
public:
    virtual ~PcmOutput() = default;
    // How much sound the output has played since it was made. An output that works keeps this
    // rising; one that stalls (a sound server that stopped taking samples) does not.
    virtual std::chrono::microseconds played() const = 0;
    // Why the output stopped, when it knows; empty otherwise.
    virtual std::string error() const = 0;
};

// Makes an output for samples of format read from source. Never returns null: an output that
// cannot be opened is one that does not play.
using PcmOutputFactory =
    std::function<std::unique_ptr<PcmOutput>(const QAudioFormat& format, QIODevice& source)>;

}  // namespace bravik::device
