// volume_keeper.h - the device volume during an alarm: set as the alarm asks, raised step by
// step, and given back at the end.
#pragma once

#include <optional>

#include "device/device_volume.h"
#include "reminder/saved_volume.h"

namespace bravik::reminder {

// Reads and saves the device volume when it is made; its target (the full volume of this alarm)
// is the saved volume. The alarm plays at a percentage of the target; the destructor writes the
// saved volume back when the keeper changed the volume and the target is not 0.
//
// Alarms that ring at the same time share the saved volume (SavedVolume): the first one that
// changes the volume saves the user's, later ones take that as theirs, and only the last one
// that ends writes it back. A saved volume that a crashed alarm left behind is written back
// when the next alarm starts.
//
// When the volume cannot be read (no mixer), the keeper leaves the device volume alone: every
// operation does nothing and nothing is restored. A write that fails is ignored.
class VolumeKeeper {
public:
    explicit VolumeKeeper(device::DeviceVolume& volume);
    ~VolumeKeeper();
    VolumeKeeper(const VolumeKeeper&) = delete;
    VolumeKeeper& operator=(const VolumeKeeper&) = delete;

    // The volume found at the start; none when it could not be read.
    std::optional<device::Volume> saved() const { return m_saved; }
    device::Volume target() const { return m_target; }

    // The alarm overrides the device's setting: the target becomes the loudest volume, also
    // when the device was muted.
    void overrideToMaximum();
    // Writes percent (0-100) of the target, per channel, truncating.
    void setPercent(unsigned percent);
    // One step of the increasing volume from the volume found on the device now: each channel
    // rises by a twentieth of its target (at least 1), up to its target. True when the ramp is
    // over: the volume written is no longer below the target, or there is none to manage.
    bool step();

private:
    void write(device::Volume volume);

    device::DeviceVolume& m_device;
    std::optional<device::Volume> m_saved;
    device::Volume m_target = 0;
    bool m_changed = false;
    SavedVolume m_shared;
};

}  // namespace bravik::reminder
