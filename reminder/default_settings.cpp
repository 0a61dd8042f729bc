// default_settings.cpp - the clock sound of a new settings store.
#include "reminder/default_settings.h"

#include "common/locale.h"
#include "editing/clock_sound.h"

namespace bravik::reminder {
namespace {

// The value the settings store is seeded with.
constexpr const char* kThemeClockSound =
    "/usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga";

}  // namespace

std::optional<settings::Value> DefaultSettings::read(settings::Hive hive, std::string_view key,
                                                     std::string_view name) const {
    if (hive == settings::Hive::CurrentUser &&
        locale::equalsIgnoreCase(key, editing::kClockSoundKey) &&
        locale::equalsIgnoreCase(name, editing::kClockSoundValue)) {
        return settings::Value::string(kThemeClockSound);
    }
    return std::nullopt;
}

}  // namespace bravik::reminder
