// vibrator.h - the device's vibration motor.
#pragma once

namespace bravik::device {

class Vibrator {
public:
    virtual ~Vibrator() = default;
    // Vibrates until stop(). Throws a fault when the device cannot vibrate.
    virtual void start() = 0;
    // Stops a vibration that start() began; nothing when none runs. Throws a fault when the
    // device does not answer.
    virtual void stop() = 0;
};

}  // namespace bravik::device
