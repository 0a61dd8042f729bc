// qt_pcm_output.h - a playback stream through Qt Multimedia's low-level audio output.
#pragma once

#include <QAudioSink>

#include "device/linux/pcm_output.h"

namespace bravik::device {

// A QAudioSink on the default output device, at full volume, pulling from its source.
class QtPcmOutput final : public PcmOutput {
public:
    QtPcmOutput(const QAudioFormat& format, QIODevice& source);
    ~QtPcmOutput() override;
    QtPcmOutput(const QtPcmOutput&) = delete;
    QtPcmOutput& operator=(const QtPcmOutput&) = delete;

    std::chrono::microseconds played() const override;
    std::string error() const override;

    static std::unique_ptr<PcmOutput> make(const QAudioFormat& format, QIODevice& source);

private:
    QAudioSink m_sink;
};

}  // namespace bravik::device
