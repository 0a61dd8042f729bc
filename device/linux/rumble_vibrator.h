// rumble_vibrator.h - vibration through the force feedback of an input device.
#pragma once

#include <optional>

#include "common/file_descriptor.h"
#include "device/vibrator.h"

namespace bravik::device {

// Rumbles the first input device (/dev/input/event*, in name order) that offers FF_RUMBLE and
// that this user may write to.
class RumbleVibrator final : public Vibrator {
public:
    ~RumbleVibrator() override;

    // Throws faults::W32Fault: ENODEV when no device can rumble, or the error of the upload or
    // the start.
    void start() override;
    void stop() override;

private:
    files::FileDescriptor m_device;
    int m_effect = -1;
};

}  // namespace bravik::device
