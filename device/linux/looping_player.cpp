// looping_player.cpp - decoding into memory, looping from it, and watching the output.
#include "device/linux/looping_player.h"

#include <QAudioBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <limits>

namespace bravik::device {
namespace {

// A sound longer than this (about six minutes of 48 kHz stereo float) is cut: an alarm never
// needs more, and a long recording picked by mistake must not fill the memory.
constexpr qsizetype kMaximumBytes = 128 * 1024 * 1024;

}  // namespace

// The decoded sound as a device the output pulls from. While it plays it hands out the sound
// from its position; at the end of the sound it goes back to the start and stops; stopped, and
// while decoding lags behind, it hands out silence, so the output never runs dry.
class LoopingPlayer::Samples final : public QIODevice {
public:
    Samples(const QAudioFormat& format, bool playing) : m_format(format), m_playing(playing) {
        open(QIODevice::ReadOnly);
    }

    const QAudioFormat& format() const { return m_format; }
    bool playing() const { return m_playing; }
    qsizetype size() const { return m_data.size(); }

    void append(const char* data, qsizetype size) { m_data.append(data, size); }
    void complete() { m_complete = true; }
    void play() { m_playing = true; }
    void stop() {
        m_playing = false;
        m_offset = 0;
    }
    std::chrono::milliseconds position() const {
        if (!m_playing) {
            return std::chrono::milliseconds(0);
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::microseconds(m_format.durationForBytes(static_cast<qint32>(
                std::min<qsizetype>(m_offset, std::numeric_limits<qint32>::max())))));
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        return m_format.bytesForDuration(1'000'000) + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 frame = std::max(1, m_format.bytesPerFrame());
        const qint64 wanted = maxSize / frame * frame;
        qint64 written = 0;
        while (written < wanted) {
            if (m_playing && m_offset < m_data.size()) {
                const qint64 count = std::min<qint64>(wanted - written, m_data.size() - m_offset);
                std::memcpy(data + written, m_data.constData() + m_offset,
                            static_cast<std::size_t>(count));
                m_offset += count;
                written += count;
                continue;
            }
            if (m_playing && m_complete) {
                stop();
            }
            // Unsigned 8-bit samples are silent at their middle; every other format at zero.
            std::memset(data + written, m_format.sampleFormat() == QAudioFormat::UInt8 ? 0x80 : 0,
                        static_cast<std::size_t>(wanted - written));
            written = wanted;
        }
        return written;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QAudioFormat m_format;
    QByteArray m_data;
    qsizetype m_offset = 0;
    bool m_playing;
    bool m_complete = false;
};

LoopingPlayer::LoopingPlayer(const std::string& path, PcmOutputFactory makeOutput, Timing timing)
    : m_makeOutput(std::move(makeOutput)), m_timing(timing) {
    QObject::connect(&m_decoder, &QAudioDecoder::bufferReady, [this] { takeBuffer(); });
    QObject::connect(&m_decoder, &QAudioDecoder::finished, [this] { decodingEnded(); });
    QObject::connect(&m_decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error),
                     [this] { decodingFailed(); });
    m_watchdog.setInterval(m_timing.checkPeriod);
    QObject::connect(&m_watchdog, &QTimer::timeout, [this] { watch(); });
    m_decoder.setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    m_decoder.start();
}

LoopingPlayer::~LoopingPlayer() {
    m_output.reset();
    m_decoder.stop();
}

void LoopingPlayer::play() {
    m_wanted = true;
    if (!m_error.empty() || !m_samples) {
        return;
    }
    m_samples->play();
    if (!m_output) {
        openOutput();
    }
}

void LoopingPlayer::stop() {
    m_wanted = false;
    m_watchdog.stop();
    m_output.reset();
    if (m_samples) {
        m_samples->stop();
    }
}

std::chrono::milliseconds LoopingPlayer::position() const {
    return m_samples && m_error.empty() ? m_samples->position() : std::chrono::milliseconds(0);
}

void LoopingPlayer::takeBuffer() {
    const QAudioBuffer buffer = m_decoder.read();
    if (!buffer.isValid() || !m_error.empty()) {
        return;
    }
    if (!m_samples) {
        m_samples = std::make_unique<Samples>(buffer.format(), m_wanted);
    } else if (buffer.format() != m_samples->format()) {
        // The output plays one format; a stream that changes it midway keeps its first part.
        return;
    }
    m_samples->append(buffer.constData<char>(), buffer.byteCount());
    if (m_samples->size() >= kMaximumBytes) {
        m_decoder.stop();
        decodingEnded();
        return;
    }
    // The first buffer starts the sound; decoding goes on while it plays.
    if (!m_output && m_samples->playing()) {
        openOutput();
    }
}

void LoopingPlayer::decodingEnded() {
    if (!m_samples || m_samples->size() == 0) {
        fail("the file holds no sound");
        return;
    }
    m_samples->complete();
}

void LoopingPlayer::decodingFailed() {
    // What was decoded before the failure still plays.
    if (m_samples && m_samples->size() > 0) {
        decodingEnded();
        return;
    }
    const QString text = m_decoder.errorString();
    fail(text.isEmpty() ? "the file cannot be decoded" : text.toStdString());
}

void LoopingPlayer::openOutput() {
    m_output.reset();
    m_output = m_makeOutput(m_samples->format(), *m_samples);
    ++m_outputsMade;
    m_lastPlayed = std::chrono::microseconds(0);
    m_lastProgress = std::chrono::steady_clock::now();
    m_watchdog.start();
}

void LoopingPlayer::watch() {
    if (!m_output) {
        m_watchdog.stop();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::microseconds played = m_output->played();
    if (played != m_lastPlayed) {
        m_lastPlayed = played;
        m_lastProgress = now;
        return;
    }
    if (now - m_lastProgress < m_timing.stallLimit) {
        return;
    }
    ++m_stalls;
    const std::string reason = m_output->error().empty() ? kStalled : m_output->error();
    if (m_stalls >= 2) {
        fail(reason);
        return;
    }
    // A stream that the sound server stopped serving is often fine when opened again.
    openOutput();
}

void LoopingPlayer::fail(const std::string& reason) {
    m_error = reason;
    m_watchdog.stop();
    m_output.reset();
    m_decoder.stop();
}

}  // namespace bravik::device
