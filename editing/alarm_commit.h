// alarm_commit.h - an alarm's settings as the alarm editor shows them, the checks of its Done, and
// the document of a new alarm.
#pragma once

#include <optional>
#include <string>

#include "common/resource_module.h"
#include "common/settings.h"
#include "editing/editor_flags.h"
#include "editing/schedule_list.h"
#include "editing/schedule_presets.h"
#include "editing/task_commit.h"
#include "editing/task_model.h"
#include "taskdoc/task_document.h"

namespace bravik::taskdoc {
class TaskStore;
}

namespace bravik::editing {

// The entries of the ring-type list, in its order; each but Vibrate and Silent plays a sound.
enum class RingType {
    Ring,
    RingAndVibrate,
    Vibrate,
    Vibrate3Seconds,
    Vibrate5Seconds,
    Vibrate10Seconds,
    Vibrate30Seconds,
    Vibrate1Minute,
    Silent,
};
inline constexpr int kRingTypeCount = 9;
// Maximum, 90 ... 20, Minimum, Increasing: entry i is the volume 100 - 10 * i.
inline constexpr int kVolumeCount = 11;

// What the editor's fields hold. The sound, volume and override stay while the ring type plays
// nothing, so that switching back keeps them, but they are written only with a sound.
struct AlarmSettings {
    RingType ringType = RingType::Silent;
    // Empty when there is none.
    std::string soundPath{};
    int volumeIndex = 0;
    bool systemOverride = false;
    std::string message{};

    friend bool operator==(const AlarmSettings&, const AlarmSettings&) = default;
};

bool playsSound(RingType type);
// The volume entry for a stored volume (0-100): 0 Increasing, 1-10 Minimum, then the entry of the
// next multiple of ten up.
int volumeIndex(unsigned volume);
// The fields for an alarm element; without one, Silent at the maximum volume. A vibration with
// no sound reads as Vibrate, an immediate one with a sound as Ring and Vibrate; a blank sound or
// message counts as none.
AlarmSettings readAlarmSettings(const std::optional<taskdoc::Reminder>& reminder);
// The element that Done writes for settings. A ring type that plays a sound needs a sound path.
taskdoc::Reminder buildReminder(const AlarmSettings& settings);
// The text after the last '/', or the whole path when nothing follows one.
std::string soundFileName(const std::string& path);

// commitEdits for an alarm: its question is 191; its own check is a ring type that plays a sound
// without a sound path (197); it writes the reminder element, the message trimmed.
CommitOutcome commitAlarm(TaskModel& model, const std::string& name, const AlarmSettings& settings,
                          const ScheduleList& schedules, EditorFlags& flags,
                          taskdoc::TaskStore& store, EditorPrompts& prompts,
                          const resources::ResourceModule& strings);

// New schedules of an alarm, and the built-in default alarm's, fire daily at this time.
inline constexpr TimeOfDay kAlarmTime{8, 0};

// The document of a new alarm: the alarm template when one loads, else the built-in default, an
// alarm of the reminder (reminderProgramPath) firing daily at 08:00 that rings the device's clock
// sound (readClockSound over soundsFolder), vibrates when that says so, or is silent. The caller
// names it. strings give the name of the templates folder that the store may need.
taskdoc::TaskDocument newAlarmDocument(taskdoc::TaskStore& store, const settings::Reader& settings,
                                       const resources::ResourceModule& strings,
                                       const std::string& soundsFolder);

}  // namespace bravik::editing
