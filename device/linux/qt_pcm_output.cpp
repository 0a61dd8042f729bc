// qt_pcm_output.cpp - QAudioSink in pull mode.
#include "device/linux/qt_pcm_output.h"

#include <QMediaDevices>

namespace bravik::device {
namespace {

// The sink holds this much sound ahead of what is heard, so that a busy machine that runs the
// program late now and then does not starve the sound server.
constexpr qint64 kBufferMicroseconds = 500'000;

}  // namespace

QtPcmOutput::QtPcmOutput(const QAudioFormat& format, QIODevice& source)
    : m_sink(QMediaDevices::defaultAudioOutput(), format) {
    m_sink.setBufferSize(format.bytesForDuration(kBufferMicroseconds));
    m_sink.setVolume(1.0);
    m_sink.start(&source);
}

QtPcmOutput::~QtPcmOutput() {
    m_sink.stop();
}

std::chrono::microseconds QtPcmOutput::played() const {
    return std::chrono::microseconds(m_sink.processedUSecs());
}

std::string QtPcmOutput::error() const {
    switch (m_sink.error()) {
        case QAudio::NoError:
            return {};
        case QAudio::OpenError:
            return "the audio output cannot be opened";
        case QAudio::IOError:
            return "the audio output failed";
        case QAudio::UnderrunError:
            return "the audio output ran out of samples";
        case QAudio::FatalError:
            return "the audio output is not available";
    }
    return "the audio output failed";
}

std::unique_ptr<PcmOutput> QtPcmOutput::make(const QAudioFormat& format, QIODevice& source) {
    return std::make_unique<QtPcmOutput>(format, source);
}

}  // namespace bravik::device
