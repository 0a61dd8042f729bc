// alsa_volume.h - the device volume as the ALSA mixer's playback volume.
#pragma once

#include "device/device_volume.h"

namespace bravik::device {

// The playback volume of the default card's "Master" control, or of its first control with a
// playback volume when it has no "Master". The mixer is opened for each call, so that every
// read sees what the user set in the meantime.
class AlsaVolume final : public DeviceVolume {
public:
    // None when there is no mixer or no playback control.
    std::optional<Volume> read() override;
    // Throws faults::COMFault (source "ALSA") when there is no mixer or it refuses the volume.
    void write(Volume volume) override;
};

}  // namespace bravik::device
