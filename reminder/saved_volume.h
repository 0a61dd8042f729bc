// saved_volume.h - the user's device volume while alarms have changed it, shared by every
// alarm on the machine through files in the runtime folder.
#pragma once

#include <optional>
#include <string>

#include "device/device_volume.h"
#include "platform/instance_lock.h"

namespace bravik::reminder {

// Files in platform::runtimeFolder():
//   alarm-volume            the user's volume (formatVolume) while any alarm has changed it;
//   alarm-volume.<pid>.<n>  one per alarm that has changed the volume and still rings or shows,
//                           locked by it while it lives, so that a holder that crashed or was
//                           killed is seen as gone;
//   alarm-volume.lock       held while one alarm reads or changes the others.
// The first alarm that changes the volume saves the user's volume; later ones take the saved
// one as the user's; the last one that ends writes it back. A saved volume without a living
// holder is what a crashed alarm left behind: the next alarm writes it back as it starts.
class SavedVolume {
public:
    // Writes a saved volume back that no living alarm holds, and removes its file. Returns the
    // volume saved by living alarms, or none when there is none (the device's own volume is
    // the user's then). Never throws: without a runtime folder, nothing is shared.
    static std::optional<device::Volume> recover(device::DeviceVolume& device);

    // Before this alarm first changes the volume: saves userVolume unless a living alarm saved
    // one already, and records this alarm as a holder. Returns the user's volume from the
    // file when another alarm had saved it. Never throws.
    std::optional<device::Volume> hold(device::Volume userVolume);

    // When this alarm ends: stops holding, and when it was the last holder, writes the saved
    // volume back (unless restore is false) and removes the file. Never throws.
    void release(device::DeviceVolume& device, bool restore);

    bool held() const { return m_holder.has_value(); }

private:
    std::optional<platform::InstanceLock> m_holder;
    std::string m_holderName;
};

}  // namespace bravik::reminder
