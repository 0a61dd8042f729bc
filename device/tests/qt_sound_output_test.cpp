// qt_sound_output_test.cpp - Qt's player tells why it cannot play a file, so that the alarm can
// say so instead of ringing silently.
#include "device/linux/qt_sound_output.h"

#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>

#include "testsupport/eventually.h"
#include "testsupport/temp_home.h"

namespace bravik::device {

// Checks that a QtSoundOutput player reports failure through error(), for a file that is not sound
// and for a machine without an audio output. The first error may come late, so that test runs the
// event loop until it does; the second must be there as soon as play() returns.
TEST(QtSoundOutputTest, APlayerThatCannotPlayItsFileSaysWhy) {
    const testsupport::TempHome home;
    home.write("noise.oga", "this is not a sound file at all");
    int argc = 1;
    char name[] = "device_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    QtSoundOutput output;
    const auto player = output.play(home.file("noise.oga"));
    // Any text passes, as a machine without an output may report that instead of the bad file.
    EXPECT_TRUE(testsupport::eventually(
        [&] {
            QCoreApplication::processEvents();
            return !player->error().empty();
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(player->position(), std::chrono::milliseconds(0));
}

TEST(QtSoundOutputTest, WithoutAnAudioOutputThePlayerSaysSo) {
    int argc = 1;
    char name[] = "device_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    // The message expected below can only appear where Qt lists no output device.
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        GTEST_SKIP() << "this machine has an audio output";
    }
    const testsupport::TempHome home;
    home.write("tone.wav", "RIFF");
    QtSoundOutput output;
    EXPECT_EQ(output.play(home.file("tone.wav"))->error(), "No audio output device");
}

}  // namespace bravik::device
