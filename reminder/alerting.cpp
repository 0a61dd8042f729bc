// alerting.cpp - sound, volume, vibration and backlight of an alarm.
#include "reminder/alerting.h"

#include <filesystem>

#include "common/faults.h"
#include "reminder/clock_sound.h"
#include "reminder/messages.h"
#include "reminder/snooze.h"
#include "resources/reminder_ids.h"

namespace bravik::reminder {

namespace ids = resources::ids::reminder;

namespace {

// The system's "file not found", as a plain number: the code the original player reported.
constexpr faults::FaultCode kFileNotFound = 2;

}  // namespace

Alerting::Alerting(device::Device& device, Timers& timers, VolumeKeeper& volume,
                   const settings::Reader& settings, std::string soundsFolder,
                   std::string backlightReason)
    : m_device(device),
      m_timers(timers),
      m_volume(volume),
      m_settings(settings),
      m_soundsFolder(std::move(soundsFolder)),
      m_backlightReason(std::move(backlightReason)) {}

Alerting::~Alerting() {
    m_backlight.reset();
    stopVibrating();
}

void Alerting::start(const std::optional<taskdoc::Reminder>& reminder, std::string& message) {
    try {
        requestBacklight();
    } catch (const std::exception&) {
        // No screen saver to ask: the alarm rings all the same.
    }
    m_timers.start(TimerId::Backlight, kBacklightPeriod);
    m_timers.start(TimerId::Activity, activityTimeout(m_settings));
    if (!reminder) {
        playClockSound();
        return;
    }
    m_reminder = reminder;
    try {
        if (!isBlank(reminder->message)) {
            message += reminder->message;
        }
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
        message = formatResource(ids::kCannotPerformTask, {currentFailureText()});
        playClockSound();
    }
}

void Alerting::stop() {
    m_timers.stop(TimerId::Activity);
    m_timers.stop(TimerId::RingDelay);
    m_timers.stop(TimerId::Loop);
    m_timers.stop(TimerId::VolumeRamp);
    m_backlight.reset();
    stopVibrating();
    if (m_player && m_playing) {
        m_playing = false;
        try {
            m_player->stop();
        } catch (const std::exception&) {
        }
    }
}

void Alerting::requestBacklight() {
    m_backlight.reset();
    m_backlight = m_device.backlight().request(m_backlightReason);
}

bool Alerting::handleTimer(TimerId id) {
    switch (id) {
        case TimerId::Loop:
            // The player goes back to the start at the end of the sound; a gap of up to one
            // period follows each repetition.
            if (m_player && m_player->position() == std::chrono::milliseconds(0)) {
                m_player->play();
                m_playing = true;
            }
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
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status) || std::filesystem::is_directory(status)) {
        throw faults::W32Fault(kFileNotFound);
    }
    playFile(path);
}

void Alerting::playClockSound() {
    const ClockSound sound = readClockSound(m_settings, m_soundsFolder);
    switch (sound.kind) {
        case ClockSound::Kind::Vibrate:
            startVibrating();
            break;
        case ClockSound::Kind::File:
            playFile(sound.path);
            break;
        case ClockSound::Kind::None:
            break;
    }
}

void Alerting::playFile(const std::string& path) {
    // A player that cannot be made leaves the one before in place.
    auto player = m_device.sound().play(path);
    m_player = std::move(player);
    m_playing = true;
    m_timers.start(TimerId::Loop, kLoopPeriod);
}

void Alerting::startVibrating() {
    try {
        m_device.vibrator().start();
        m_vibrating = true;
    } catch (const std::exception&) {
        // No vibrator: the alarm still rings and shows.
    }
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
