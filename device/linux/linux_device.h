// linux_device.h - the reminder's device on Linux.
#pragma once

#include "device/device.h"
#include "device/linux/alsa_volume.h"
#include "device/linux/logind_sleep_guard.h"
#include "device/linux/qt_sound_output.h"
#include "device/linux/rumble_vibrator.h"
#include "device/linux/screen_saver_backlight.h"

namespace bravik::device {

// Qt Multimedia, the ALSA mixer, input force feedback, the screen saver's idle inhibitor and
// logind's sleep inhibitor.
// Needs a running QCoreApplication.
class LinuxDevice final : public Device {
public:
    SoundOutput& sound() override { return m_sound; }
    DeviceVolume& volume() override { return m_volume; }
    Vibrator& vibrator() override { return m_vibrator; }
    Backlight& backlight() override { return m_backlight; }
    SleepGuard& sleepGuard() override { return m_sleepGuard; }

private:
    QtSoundOutput m_sound;
    AlsaVolume m_volume;
    RumbleVibrator m_vibrator;
    ScreenSaverBacklight m_backlight;
    LogindSleepGuard m_sleepGuard;
};

}  // namespace bravik::device
