// clock_sound.cpp - reading the clock sound setting.
#include "editing/clock_sound.h"

#include "common/locale.h"

namespace bravik::editing {
namespace {

// The original buffer held 251 UTF-16 units after the system folder's prefix.
constexpr std::size_t kSoundBufferBytes = 502;

}  // namespace

ClockSound readClockSound(const settings::Reader& settings, const std::string& soundsFolder) {
    const auto value =
        settings::readString(settings, settings::Hive::CurrentUser, kClockSoundKey,
                             kClockSoundValue, kSoundBufferBytes, settings::TypeRule::IgnoreType);
    if (!value || value->empty()) {
        return {};
    }
    switch (value->front()) {
        case '*':
            if (locale::equalsIgnoreCase(*value, "*vibrate*")) {
                return {ClockSound::Kind::Vibrate, {}};
            }
            return {};
        case '/':
            return {ClockSound::Kind::File, *value};
        default:
            return {ClockSound::Kind::File, soundsFolder + "/" + *value};
    }
}

}  // namespace bravik::editing
