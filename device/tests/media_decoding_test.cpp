// media_decoding_test.cpp - the machine's media backend decodes the device's clock sound, so
// that a machine that would ring silently fails here instead.
#include <gtest/gtest.h>
#include <QAudioDecoder>
#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include "common/settings.h"
#include "platform/settings_store.h"
#include "testsupport/temp_home.h"

// Qt Multimedia connects to PulseAudio through a process-wide object that is never freed; the
// leak checker of the sanitized build would report its memory at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libpulse.so\n";
}

namespace bravik::device {

TEST(MediaDecodingTest, DecodesTheSeededClockSound) {
    const testsupport::TempHome home;
    const platform::SettingsStore settings = platform::SettingsStore::openDefault();
    const auto sound =
        settings::readString(settings, settings::Hive::CurrentUser, "ControlPanel\\Sounds\\Clock",
                             "Sound", 502, settings::TypeRule::IgnoreType);
    ASSERT_TRUE(sound.has_value()) << "the settings store seeds the clock sound";

    int argc = 1;
    char name[] = "device_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    QAudioDecoder decoder;
    decoder.setSource(QUrl::fromLocalFile(QString::fromStdString(*sound)));
    qint64 frames = 0;
    bool finished = false;
    QString error;
    QObject::connect(&decoder, &QAudioDecoder::bufferReady,
                     [&] { frames += decoder.read().frameCount(); });
    QObject::connect(&decoder, &QAudioDecoder::finished, [&] {
        finished = true;
        application.quit();
    });
    QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), [&] {
        error = decoder.errorString();
        application.quit();
    });
    QTimer::singleShot(20000, &application, &QCoreApplication::quit);
    decoder.start();
    application.exec();

    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(finished) << "decoding did not end within 20 s";
    // The freedesktop alarm clock rings for a few seconds.
    EXPECT_GT(frames, 10000) << *sound;
}

}  // namespace bravik::device
