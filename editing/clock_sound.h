// clock_sound.h - the device's own alarm sound, which rings when an alarm has no usable
// settings of its own.
#pragma once

#include <string>

#include "common/settings.h"

namespace bravik::editing {

// The clock sound: the value "Sound" of HKEY_CURRENT_USER kClockSoundKey (any type, at most
// 250 characters), which the settings store seeds with a sound of the freedesktop theme.
struct ClockSound {
    enum class Kind { None, Vibrate, File };
    Kind kind = Kind::None;
    // The file, for Kind::File.
    std::string path;

    friend bool operator==(const ClockSound&, const ClockSound&) = default;
};

inline constexpr std::string_view kClockSoundKey = "ControlPanel\\Sounds\\Clock";
inline constexpr std::string_view kClockSoundValue = "Sound";

// By the value: missing or empty, none; "*vibrate*" in any case, vibrate; any other value that
// begins with '*', none; an absolute path, that file; any other value, the file of that name in
// soundsFolder (platform::systemSoundsFolder() on a device). Never fails.
ClockSound readClockSound(const settings::Reader& settings, const std::string& soundsFolder);

}  // namespace bravik::editing
