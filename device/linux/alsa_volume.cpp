// alsa_volume.cpp - the ALSA mixer's playback volume as the device volume.
#include "device/linux/alsa_volume.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <memory>
#include <string>

#include "common/faults.h"

namespace bravik::device {
namespace {

// alsa-lib prints its errors to standard error unless a handler takes them; the reminder
// reports a missing mixer its own way.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// snd_strerror also takes negative errno values, so the -ENODEV set by openControl gets a proper
// text too.
[[noreturn]] void throwAlsaError(int status, const std::string& what) {
    throw faults::COMFault(faults::kGenericFailure, "ALSA", what + ": " + snd_strerror(status));
}

struct MixerCloser {
    void operator()(snd_mixer_t* mixer) const { snd_mixer_close(mixer); }
};
using Mixer = std::unique_ptr<snd_mixer_t, MixerCloser>;

// The default card's mixer and its playback control, or the status of the failure.
struct Control {
    // The mixer owns the element, so element is valid only as long as this Control lives; callers
    // keep the whole struct while they use it.
    Mixer mixer;
    snd_mixer_elem_t* element = nullptr;
    int status = 0;
    std::string what;
};

// Each failure returns with element still null, so callers need to test only that; status and what
// then say which step failed.
Control openControl() {
    snd_lib_error_set_handler(ignoreAlsaError);
    Control control;
    snd_mixer_t* raw = nullptr;
    if ((control.status = snd_mixer_open(&raw, 0)) < 0) {
        control.what = "snd_mixer_open";
        return control;
    }
    // Ownership is taken before the next step, so every early return below closes the mixer.
    control.mixer.reset(raw);
    if ((control.status = snd_mixer_attach(raw, "default")) < 0) {
        control.what = "snd_mixer_attach";
        return control;
    }
    // Simple elements exist only once their class is registered, and the list is filled by the
    // load that follows, so the order of these calls matters.
    if ((control.status = snd_mixer_selem_register(raw, nullptr, nullptr)) < 0) {
        control.what = "snd_mixer_selem_register";
        return control;
    }
    if ((control.status = snd_mixer_load(raw)) < 0) {
        control.what = "snd_mixer_load";
        return control;
    }
    snd_mixer_selem_id_t* id = nullptr;
    // This memory comes from the stack frame and goes when the function returns, so it must not be
    // freed or kept.
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_index(id, 0);
    snd_mixer_selem_id_set_name(id, "Master");
    control.element = snd_mixer_find_selem(raw, id);
    // A "Master" without a playback volume is dropped here, which lets the loop below look for
    // another control.
    if (control.element && !snd_mixer_selem_has_playback_volume(control.element)) {
        control.element = nullptr;
    }
    for (snd_mixer_elem_t* element = snd_mixer_first_elem(raw); !control.element && element;
         element = snd_mixer_elem_next(element)) {
        if (snd_mixer_selem_is_active(element) && snd_mixer_selem_has_playback_volume(element)) {
            control.element = element;
        }
    }
    // The last status came from a successful load, so the failure has to be given a code of its
    // own.
    if (!control.element) {
        control.status = -ENODEV;
        control.what = "no playback volume control";
    }
    return control;
}

bool hasRightChannel(snd_mixer_elem_t* element) {
    return !snd_mixer_selem_is_playback_mono(element) &&
           snd_mixer_selem_has_playback_channel(element, SND_MIXER_SCHN_FRONT_RIGHT);
}

}  // namespace

std::optional<Volume> AlsaVolume::read() {
    const Control control = openControl();
    if (!control.element) {
        return std::nullopt;
    }
    long minimum = 0;
    long maximum = 0;
    long left = 0;
    long right = 0;
    // A range without width is turned away as well, since scale divides by it.
    if (snd_mixer_selem_get_playback_volume_range(control.element, &minimum, &maximum) < 0 ||
        maximum <= minimum ||
        snd_mixer_selem_get_playback_volume(control.element, SND_MIXER_SCHN_FRONT_LEFT, &left) <
            0) {
        return std::nullopt;
    }
    // A control without a right channel reports its one level for both sides.
    right = left;
    if (hasRightChannel(control.element) &&
        snd_mixer_selem_get_playback_volume(control.element, SND_MIXER_SCHN_FRONT_RIGHT, &right) <
            0) {
        return std::nullopt;
    }
    const auto scale = [&](long value) {
        const long long span = maximum - minimum;
        // Adding half the span rounds to the nearest step. In a range of 0 to 87, level 43 gives
        // (43 * 65535 + 43) / 87 = 32391, and write turns 32391 back into 43.
        return static_cast<std::uint16_t>(((value - minimum) * 0xFFFFLL + span / 2) / span);
    };
    return makeVolume(scale(left), scale(right));
}

void AlsaVolume::write(Volume volume) {
    const Control control = openControl();
    if (!control.element) {
        throwAlsaError(control.status, control.what);
    }
    long minimum = 0;
    long maximum = 0;
    if (const int status =
            snd_mixer_selem_get_playback_volume_range(control.element, &minimum, &maximum);
        status < 0) {
        throwAlsaError(status, "snd_mixer_selem_get_playback_volume_range");
    }
    const auto scale = [&](std::uint16_t channel) {
        const long long span = maximum - minimum;
        // The inverse of the scaling in read, also rounded to nearest: 0 gives the minimum and
        // 0xFFFF the maximum. The long long span keeps the product from overflowing where long has
        // 32 bits.
        return static_cast<long>(minimum + (channel * span + 0x7FFF) / 0xFFFF);
    };
    int status = snd_mixer_selem_set_playback_volume(control.element, SND_MIXER_SCHN_FRONT_LEFT,
                                                     scale(leftChannel(volume)));
    // For a mono control the left level alone is used and the right one is dropped.
    if (status >= 0 && hasRightChannel(control.element)) {
        status = snd_mixer_selem_set_playback_volume(control.element, SND_MIXER_SCHN_FRONT_RIGHT,
                                                     scale(rightChannel(volume)));
    }
    if (status < 0) {
        throwAlsaError(status, "snd_mixer_selem_set_playback_volume");
    }
}

}  // namespace bravik::device
