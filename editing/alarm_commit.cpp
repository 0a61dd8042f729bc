// alarm_commit.cpp - an alarm's settings, the checks of the alarm editor's Done, a new alarm.
#include "editing/alarm_commit.h"

#include <array>
#include <chrono>

#include "common/faults.h"
#include "editing/clock_sound.h"
#include "editing/companion_launch.h"
#include "editing/schedule_presets.h"
#include "resources/bravikmc_ids.h"
#include "taskdoc/task_store.h"

namespace bravik::editing {
namespace {

using namespace resources::ids::bravikmc;

// The vibration before the sound of each "vibrate, then ring" type, from Vibrate3Seconds on.
constexpr std::array<int, 5> kRingDelays = {3, 5, 10, 30, 60};
// Entry i of kRingDelays belongs to the ring type this number plus i, so the array and the enum
// must keep the same order. Vibrate3Seconds is 3, so entry 2 (10 seconds) is type 5,
// Vibrate10Seconds.
constexpr int kFirstDelayedType = static_cast<int>(RingType::Vibrate3Seconds);

// The ring type for a vibration of delay before the sound: the first type that vibrates at
// least that long.
RingType typeForDelay(std::chrono::seconds delay) {
    const auto seconds = delay.count();
    if (seconds == 0) {
        return RingType::Vibrate;  // with a sound, Ring and Vibrate
    }
    for (std::size_t i = 0; i < kRingDelays.size(); ++i) {
        // A delay between two entries takes the longer one: 7 seconds becomes Vibrate10Seconds,
        // and saving then writes 10.
        if (seconds <= kRingDelays[i]) {
            return static_cast<RingType>(kFirstDelayedType + static_cast<int>(i));
        }
    }
    // Anything above 60 seconds ends here, so 90 is shown, and later saved, as one minute.
    return RingType::Vibrate1Minute;
}

bool isBlank(const std::string& text) {
    // An empty text counts as blank too. Only spaces do; a tab makes the text non-blank.
    return text.find_first_not_of(' ') == std::string::npos;
}

}  // namespace

bool playsSound(RingType type) {
    return type != RingType::Vibrate && type != RingType::Silent;
}

// Undoes the 100 - 10 * index of buildReminder for multiples of ten and rounds other volumes up:
// 45 gives (45 + 9) / 10 = 5, so entry 5, which is written back as 50.
int volumeIndex(unsigned volume) {
    if (volume == taskdoc::Reminder::kIncreasingVolume) {
        return kVolumeCount - 1;
    }
    // Must come before the division, since 110 would otherwise give entry -1. Volumes that are too
    // large count as the maximum.
    if (volume > taskdoc::Reminder::kMaximumVolume) {
        return 0;
    }
    // 1-10 Minimum (9), 11-20 "20" (8), ..., 91-100 Maximum (0).
    return 10 - static_cast<int>((volume + 9) / 10);
}

AlarmSettings readAlarmSettings(const std::optional<taskdoc::Reminder>& reminder) {
    AlarmSettings settings;
    if (!reminder) {
        return settings;
    }
    using Vibration = taskdoc::Reminder::Vibration;
    // This gives only a provisional ring type from the vibration; the sound below settles it. With
    // no vibration it stays Silent for now.
    switch (reminder->vibration) {
        case Vibration::None:
            break;
        case Vibration::VibrateOnly:
            settings.ringType = RingType::Vibrate;
            break;
        case Vibration::VibrateThenRing:
            settings.ringType = typeForDelay(reminder->ringDelay);
            break;
    }
    if (reminder->sound && !isBlank(*reminder->sound)) {
        settings.soundPath = *reminder->sound;
        // A delay of zero also arrives here as Vibrate, so it becomes Ring and Vibrate. The
        // delayed types already imply a sound and stay as they are.
        if (settings.ringType == RingType::Vibrate) {
            settings.ringType = RingType::RingAndVibrate;
        } else if (settings.ringType == RingType::Silent) {
            settings.ringType = RingType::Ring;
        }
    } else if (settings.ringType != RingType::Silent) {
        // With no sound there is nothing to delay, so a 10-second vibration before ringing also
        // reads as plain Vibrate.
        settings.ringType = RingType::Vibrate;
    }
    settings.volumeIndex = volumeIndex(reminder->volume);
    settings.systemOverride = reminder->systemOverride;
    if (!isBlank(reminder->message)) {
        settings.message = reminder->message;
    }
    return settings;
}

taskdoc::Reminder buildReminder(const AlarmSettings& settings) {
    using Vibration = taskdoc::Reminder::Vibration;
    taskdoc::Reminder reminder;
    reminder.message = trimSpaces(settings.message);
    // Silent and Vibrate return early, which leaves sound, volume and override at the defaults of
    // a new Reminder even when the settings hold others.
    switch (settings.ringType) {
        case RingType::Silent:
            return reminder;
        case RingType::Vibrate:
            reminder.vibration = Vibration::VibrateOnly;
            return reminder;
        case RingType::Ring:
            break;
        case RingType::RingAndVibrate:
            reminder.vibration = Vibration::VibrateThenRing;
            break;
        default:
            reminder.vibration = Vibration::VibrateThenRing;
            // Vibrate30Seconds is 6, so 6 - 3 picks entry 3, 30 seconds. A value outside the enum
            // makes at() throw instead of reading past the array.
            reminder.ringDelay = std::chrono::seconds(kRingDelays.at(
                static_cast<std::size_t>(static_cast<int>(settings.ringType) - kFirstDelayedType)));
            break;
    }
    // The path is not checked here; commitAlarm's own check turns away an empty one.
    reminder.sound = settings.soundPath;
    // The index must be 0 to 10: 0 gives 100 and 10 gives 0, but 11 would go negative and wrap
    // around in the cast.
    reminder.volume = static_cast<unsigned>(100 - 10 * settings.volumeIndex);
    reminder.systemOverride = settings.systemOverride;
    return reminder;
}

std::string soundFileName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "/a/b.oga" gives "b.oga", while "/a/b/" comes back whole, so the name is empty only for an
    // empty path.
    if (slash == std::string::npos || slash + 1 == path.size()) {
        return path;
    }
    return path.substr(slash + 1);
}

CommitOutcome commitAlarm(TaskModel& model, const std::string& name, const AlarmSettings& settings,
                          const ScheduleList& schedules, EditorFlags& flags,
                          taskdoc::TaskStore& store, EditorPrompts& prompts,
                          const resources::ResourceModule& strings) {
    DocumentFields alarm;
    alarm.nameTakenQuestion = kAlarmExists;
    // Both lambdas refer to this call's arguments, so they may run only during the commitEdits
    // call below.
    alarm.check = [&] {
        if (playsSound(settings.ringType) && settings.soundPath.empty()) {
            prompts.warn(strings.string(kNoSound));
            return EditorField::Sound;
        }
        return EditorField::None;
    };
    alarm.write = [&](taskdoc::TaskDocument& document) {
        document.replaceReminder(buildReminder(settings));
    };
    return commitEdits(model, name, schedules, flags, store, prompts, strings, alarm);
}

taskdoc::TaskDocument newAlarmDocument(taskdoc::TaskStore& store, const settings::Reader& settings,
                                       const resources::ResourceModule& strings,
                                       const std::string& soundsFolder) {
    if (const auto path =
            store.alarmTemplatePath(taskdoc::AccessMode::Reading, strings.string(kTemplates))) {
        // A template that does not load gives the built-in default, as no template does.
        try {
            // Only the two kinds of exception caught below lead to the default; any other leaves
            // this function.
            return taskdoc::TaskDocument::open(*path);
        } catch (const faults::IFaultBase&) {
        } catch (const taskdoc::Task::InvalidFormatException&) {
        }
    }
    taskdoc::TaskDocument document = taskdoc::TaskDocument::create();
    document.setAppName(reminderProgramPath(settings));
    document.setCommandLine("-t $(Time) $(Taskpath)");
    taskdoc::Schedule daily;
    setTime(daily, kAlarmTime);
    document.replaceSchedules({std::make_shared<taskdoc::Schedule>(daily)});
    taskdoc::Reminder reminder;
    const ClockSound clock = readClockSound(settings, soundsFolder);
    switch (clock.kind) {
        case ClockSound::Kind::None:
            break;
        case ClockSound::Kind::Vibrate:
            reminder.vibration = taskdoc::Reminder::Vibration::VibrateOnly;
            break;
        case ClockSound::Kind::File:
            reminder.sound = clock.path;
            break;
    }
    // Written even when the clock sound is none, so the document still has a reminder element,
    // which the editor reads as Silent.
    document.replaceReminder(reminder);
    return document;
}

}  // namespace bravik::editing
