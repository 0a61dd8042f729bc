// alerting.h - everything an alarm does to be noticed: the sound in a loop, the volume, the
// vibration and the lit display, and how it all stops.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/settings.h"
#include "device/device.h"
#include "reminder/timers.h"
#include "reminder/volume_keeper.h"
#include "taskdoc/task_document.h"

namespace bravik::reminder {

inline constexpr std::chrono::milliseconds kLoopPeriod{500};
inline constexpr std::chrono::milliseconds kVolumeRampPeriod{1000};
inline constexpr std::chrono::milliseconds kBacklightPeriod{45000};
// The start of the increasing volume, in percent of the target.
inline constexpr unsigned kRampStartPercent = 10;

// The alerting of one alarm window. It runs the timers Loop, RingDelay, VolumeRamp, Activity and
// Backlight of the window's Timers; the window hands their expiries to handleTimer().
//
// Ring types, by the reminder element's "vibrate" and "sound":
//   vibrate absent, a sound      the sound plays at once
//   "0", a sound                 vibration and sound start at once
//   "true", no sound             vibration only
//   "N" (N > 0), a sound         vibration; after N seconds it stops and the sound starts
//   absent, no sound             nothing but the window and the backlight
// A missing element rings the device's clock sound (readClockSound) instead. Whenever neither
// the alarm's sound nor the clock sound can be played (no clock sound set, a file that is
// missing or not a regular one, a player that fails), the shipped alarm tone rings; a clock
// sound of "*vibrate*" vibrates instead, or rings the tone on a machine without a vibrator. Every
// file is checked before the player gets it, so that nothing waits on a FIFO or a device.
//
// A device service that is missing or fails never keeps the alarm from ringing: failures of
// the backlight, the sleep guard, the vibrator and the volume are ignored.
class Alerting {
public:
    // soundsFolder: where a bare clock-sound name is found; alarmTone: the shipped tone
    // (platform::findShippedFile), empty when there is none; backlightReason: why the display is
    // kept lit, for the desktop. Everything passed in must outlive the alerting.
    Alerting(device::Device& device, Timers& timers, VolumeKeeper& volume,
             const settings::Reader& settings, std::string soundsFolder, std::string alarmTone,
             std::string backlightReason);
    ~Alerting();
    Alerting(const Alerting&) = delete;
    Alerting& operator=(const Alerting&) = delete;

    // Starts the alerting, once: keeps the display lit (released after 45 s), keeps the machine
    // from suspending (until stop(), whichever way the alarm ends), arms the Activity Timeout, and
    // rings as reminder says, or the clock sound when there is none. The reminder's message is
    // appended to message; when its settings cannot be applied (a sound file that is missing or not
    // a regular file, a player that cannot be made), message 202 with the failure ("<file>:
    // <reason>") follows it after an empty line and the clock sound rings. Throws a fault only when
    // neither the clock sound nor the alarm tone gets a player.
    void start(const std::optional<taskdoc::Reminder>& reminder, std::string& message);

    // Called with the new message text when a player reports, while it rings, that it cannot
    // play its file: the alarm's own message, an empty line and message 202 with
    // "<file>: <reason>" (the latest failure only); the next sound rings then.
    void setMessageHandler(std::function<void(const std::string&)> handler) {
        m_messageHandler = std::move(handler);
    }

    // Stops the sound, the vibration, the volume ramp, a pending vibrate-first phase, the
    // Activity Timeout, the backlight requirement and the sleep hold. The player and the volume
    // stay as they are until the alerting is destroyed. Stopping again does nothing more.
    void stop();

    // Releases a held backlight requirement and makes a new one; throws the device's fault when
    // it cannot be made.
    void requestBacklight();

    // Handles an expiry of one of its timers; false for a timer that is not its own.
    bool handleTimer(TimerId id);

    bool holdsBacklight() const { return m_backlight != nullptr; }
    bool holdsSleep() const { return m_sleep != nullptr; }

private:
    // What the player plays, in the order of falling back.
    enum class Source { AlarmSound, ClockSound, AlarmTone };

    void applyRingSettings();
    void playClockSound();
    void playAlarmTone();
    void playFile(const std::string& path, Source source);
    void checkPlayer();
    // The alarm's own message with failure below it.
    std::string withFailure(const std::string& failure) const;
    // True when the vibrator runs.
    bool startVibrating();
    void stopVibrating();
    void holdSleep(const std::optional<taskdoc::Reminder>& reminder);

    device::Device& m_device;
    Timers& m_timers;
    VolumeKeeper& m_volume;
    const settings::Reader& m_settings;
    std::string m_soundsFolder;
    std::string m_alarmTone;
    std::string m_backlightReason;
    std::function<void(const std::string&)> m_messageHandler;
    std::optional<taskdoc::Reminder> m_reminder;
    // The window's message as start() made it, before any failure.
    std::string m_alarmMessage;
    std::unique_ptr<device::MediaPlayer> m_player;
    std::string m_playerFile;
    Source m_playerSource = Source::AlarmSound;
    bool m_playing = false;
    bool m_vibrating = false;
    // Released before the player when the alerting goes.
    std::unique_ptr<device::BacklightRequirement> m_backlight;
    std::unique_ptr<device::SleepHold> m_sleep;
};

}  // namespace bravik::reminder
