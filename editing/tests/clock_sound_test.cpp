// clock_sound_test.cpp - the clock sound setting as new alarms and the reminder read it.
#include "editing/clock_sound.h"

#include <gtest/gtest.h>

#include "platform/settings_store.h"
#include "testsupport/temp_home.h"

namespace bravik::editing {
namespace {

// The value that the settings store seeds.
constexpr const char* kSeededClockSound =
    "/usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga";

TEST(ClockSoundTest, ReadsTheClockSoundSetting) {
    const testsupport::TempHome home;
    platform::SettingsStore settings = platform::SettingsStore::openDefault();
    const std::string folder = "/usr/share/sounds";
    // The seeded value is an absolute path, so it comes back unchanged, without the folder in
    // front.
    EXPECT_EQ(readClockSound(settings, folder),
              (ClockSound{ClockSound::Kind::File, kSeededClockSound}))
        << "the seeded value";
    // A bare file name is put under the folder, an absolute path is kept. Vibration needs the star
    // at both ends: "*vibrate" gives no sound. The binary case ends at its NUL, so the bytes b, e,
    // l, l, 0, x are read as "bell".
    const struct {
        settings::Value value;
        ClockSound sound;
    } kCases[] = {
        {settings::Value::string("Alarm1.oga"), {ClockSound::Kind::File, folder + "/Alarm1.oga"}},
        {settings::Value::string("/home/u/a.mp3"), {ClockSound::Kind::File, "/home/u/a.mp3"}},
        {settings::Value::string("*VIBRATE*"), {ClockSound::Kind::Vibrate, ""}},
        {settings::Value::string("*vibrate"), {}},
        {settings::Value::string("*silent*"), {}},
        {settings::Value::string(""), {}},
        {settings::Value::string(std::string(251, 'a')), {}},
        {settings::Value::binary({'b', 'e', 'l', 'l', 0, 'x'}),
         {ClockSound::Kind::File, folder + "/bell"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.value.data.begin(), c.value.data.end()));
        // Each write replaces the value of the case before it, so an empty result comes from the
        // value just written.
        settings.write(settings::Hive::CurrentUser, kClockSoundKey, kClockSoundValue, c.value);
        EXPECT_EQ(readClockSound(settings, folder), c.sound);
    }
    // This goes last because it takes the value away. The result is then the empty ClockSound and
    // not the seeded file.
    settings.deleteKey(settings::Hive::CurrentUser, kClockSoundKey);
    EXPECT_EQ(readClockSound(settings, folder), ClockSound{}) << "no key";
}

}  // namespace
}  // namespace bravik::editing
