// device.h - the reminder's device: sound, volume, vibrator, backlight and sleep, real or
// simulated.
#pragma once

#include <memory>
#include <string_view>

#include "common/settings.h"
#include "device/backlight.h"
#include "device/clock.h"
#include "device/device_volume.h"
#include "device/sleep_guard.h"
#include "device/sound_output.h"
#include "device/vibrator.h"

namespace bravik::device {

// The services of one device. A service that the machine lacks still exists: it fails its
// requests (a vibrator without a motor throws from start()), so that callers decide what a
// missing service means.
class Device {
public:
    virtual ~Device() = default;
    virtual SoundOutput& sound() = 0;
    virtual DeviceVolume& volume() = 0;
    virtual Vibrator& vibrator() = 0;
    virtual Backlight& backlight() = 0;
    virtual SleepGuard& sleepGuard() = 0;
};

enum class DeviceKind { Linux, Simulated };

// The environment variable that picks the device: "simulated" picks the simulated one, any other
// value the real one, whatever the settings say.
inline constexpr const char* kDeviceVariable = "BRAVIK_DEVICE";
inline constexpr std::string_view kSimulatedVariableValue = "simulated";
// Without the variable, a DWORD under HKEY_LOCAL_MACHINE settings::kBravikKey that is not 0
// picks the simulated device.
inline constexpr std::string_view kSimulatedDeviceValue = "SimulatedDevice";

DeviceKind selectDeviceKind(const settings::Reader& settings);

// The device of that kind. The simulated one keeps its state and journal below
// platform::stateFolder() (see SimulatedDevice) and times its sounds by clock, which must
// outlive it. The Linux one needs a running QCoreApplication.
std::unique_ptr<Device> openDevice(DeviceKind kind, const Clock& clock);

}  // namespace bravik::device
