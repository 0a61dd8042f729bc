// alerting.cpp - sound, volume, vibration and backlight of an alarm.
#include "reminder/alerting.h"

#include "common/faults.h"
#include "editing/clock_sound.h"
#include "reminder/messages.h"
#include "reminder/snooze.h"
#include "reminder/sound_file.h"
#include "resources/reminder_ids.h"

namespace bravik::reminder {

namespace ids = resources::ids::reminder;

Alerting::Alerting(device::Device& device, Timers& timers, VolumeKeeper& volume,
                   const settings::Reader& settings, std::string soundsFolder,
                   std::string alarmTone, std::string backlightReason)
    : m_device(device),
      m_timers(timers),
      m_volume(volume),
      m_settings(settings),
      m_soundsFolder(std::move(soundsFolder)),
      m_alarmTone(std::move(alarmTone)),
      m_backlightReason(std::move(backlightReason)) {}

Alerting::~Alerting() {
    m_backlight.reset();
    m_sleep.reset();
    stopVibrating();
}

void Alerting::start(const std::optional<taskdoc::Reminder>& reminder, std::string& message) {
    try {
        requestBacklight();
    } catch (const std::exception&) {
        // No screen saver to ask: the alarm rings all the same.
    }
    m_timers.start(TimerId::Backlight, kBacklightPeriod);
    holdSleep(reminder);
    m_timers.start(TimerId::Activity, activityTimeout(m_settings));
    m_alarmMessage = message;
    if (!reminder) {
        playClockSound();
        return;
    }
    m_reminder = reminder;
    if (!isBlank(reminder->message)) {
        message += reminder->message;
    }
    m_alarmMessage = message;
    try {
        if (reminder->systemOverride) {
            m_volume.overrideToMaximum();
        }
        switch (reminder->vibration) {
            case taskdoc::Reminder::Vibration::VibrateThenRing:
                startVibrating();
                if (reminder->ringDelay.count() != 0) {
                    m_timers.start(TimerId::RingDelay, reminder->ringDelay);
                    return;
                }
                break;
            case taskdoc::Reminder::Vibration::VibrateOnly:
                startVibrating();
                break;
            case taskdoc::Reminder::Vibration::None:
                break;
        }
        applyRingSettings();
    } catch (...) {
        message = withFailure(formatResource(ids::kCannotPerformTask, {currentFailureText()}));
        playClockSound();
    }
}

std::string Alerting::withFailure(const std::string& failure) const {
    // The alarm's own message stays first, so the user still sees what the alarm is for.
    return m_alarmMessage.empty() ? failure : m_alarmMessage + "\n\n" + failure;
}

void Alerting::stop() {
    m_timers.stop(TimerId::Activity);
    m_timers.stop(TimerId::RingDelay);
    m_timers.stop(TimerId::Loop);
    m_timers.stop(TimerId::VolumeRamp);
    m_backlight.reset();
    m_sleep.reset();
    stopVibrating();
    if (m_player && m_playing) {
        m_playing = false;
        try {
            m_player->stop();
        } catch (const std::exception&) {
        }
    }
}

void Alerting::holdSleep(const std::optional<taskdoc::Reminder>& reminder) {
    // The title and the first line of the message name the alarm for whoever lists what keeps
    // the machine awake.
    std::string reason = m_backlightReason;
    if (reminder && !isBlank(reminder->message)) {
        reason += ": " + reminder->message.substr(0, reminder->message.find('\n'));
    }
    try {
        m_sleep = m_device.sleepGuard().hold(reason);
    } catch (const std::exception&) {
        // No system bus: the alarm rings all the same.
    }
}

void Alerting::requestBacklight() {
    m_backlight.reset();
    m_backlight = m_device.backlight().request(m_backlightReason);
}

bool Alerting::handleTimer(TimerId id) {
    switch (id) {
        case TimerId::Loop:
            checkPlayer();
            return true;
        case TimerId::RingDelay:
            m_timers.stop(TimerId::RingDelay);
            stopVibrating();
            try {
                applyRingSettings();
            } catch (...) {
                // The sound went away during the vibrate-first phase: the clock sound rings,
                // without a message.
                playClockSound();
            }
            return true;
        case TimerId::VolumeRamp:
            if (m_volume.step()) {
                m_timers.stop(TimerId::VolumeRamp);
            }
            return true;
        case TimerId::Activity:
            stop();
            return true;
        case TimerId::Backlight:
            m_backlight.reset();
            return true;
        case TimerId::Countdown:
            break;
    }
    return false;
}

void Alerting::applyRingSettings() {
    unsigned percent = m_reminder->volume;
    if (!m_reminder->sound) {
        return;
    }
    if (percent == taskdoc::Reminder::kIncreasingVolume) {
        m_timers.start(TimerId::VolumeRamp, kVolumeRampPeriod);
        percent = kRampStartPercent;
    }
    m_volume.setPercent(percent);
    const std::string& path = *m_reminder->sound;
    if (isBlank(path)) {
        return;
    }
    checkSoundFile(path);
    playFile(path, Source::AlarmSound);
}

void Alerting::playClockSound() {
    const editing::ClockSound sound = editing::readClockSound(m_settings, m_soundsFolder);
    switch (sound.kind) {
        case editing::ClockSound::Kind::Vibrate:
            if (startVibrating()) {
                return;
            }
            // A machine without a vibrator would be silent: the tone rings instead.
            break;
        case editing::ClockSound::Kind::File:
            try {
                checkSoundFile(sound.path);
                playFile(sound.path, Source::ClockSound);
                return;
            } catch (const faults::IFaultBase&) {
                // A clock sound that cannot be played is no clock sound: the tone rings.
            }
            break;
        case editing::ClockSound::Kind::None:
            break;
    }
    playAlarmTone();
}

void Alerting::playAlarmTone() {
    if (m_alarmTone.empty()) {
        return;
    }
    checkSoundFile(m_alarmTone);
    playFile(m_alarmTone, Source::AlarmTone);
}

void Alerting::playFile(const std::string& path, Source source) {
    // A player that cannot be made leaves the one before in place.
    auto player = m_device.sound().play(path);
    m_player = std::move(player);
    m_playerFile = path;
    m_playerSource = source;
    m_playing = true;
    m_timers.start(TimerId::Loop, kLoopPeriod);
}

void Alerting::checkPlayer() {
    if (!m_player) {
        return;
    }
    const std::string error = m_player->error();
    if (error.empty()) {
        // The player goes back to the start at the end of the sound; a gap of up to one
        // period follows each repetition.
        if (m_player->position() == std::chrono::milliseconds(0)) {
            m_player->play();
            m_playing = true;
        }
        return;
    }
    // The player cannot play its file (no audio output, a file it cannot decode): say so, and
    // ring the next sound, which reports its own failure in turn.
    const Source failed = m_playerSource;
    const std::string message =
        withFailure(formatResource(ids::kCannotPerformTask, {m_playerFile + ": " + error}));
    m_timers.stop(TimerId::Loop);
    m_player.reset();
    m_playing = false;
    if (m_messageHandler) {
        m_messageHandler(message);
    }
    try {
        if (failed == Source::AlarmSound) {
            playClockSound();
        } else if (failed == Source::ClockSound) {
            playAlarmTone();
        }
    } catch (const faults::IFaultBase&) {
        // No player at all: the message stays in the window.
    }
}

bool Alerting::startVibrating() {
    try {
        m_device.vibrator().start();
        m_vibrating = true;
    } catch (const std::exception&) {
        // No vibrator: the alarm still rings and shows.
    }
    return m_vibrating;
}

void Alerting::stopVibrating() {
    if (!m_vibrating) {
        return;
    }
    m_vibrating = false;
    try {
        m_device.vibrator().stop();
    } catch (const std::exception&) {
    }
}

}  // namespace bravik::reminder
