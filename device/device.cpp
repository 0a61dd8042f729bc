// device.cpp - choosing the device.
#include "device/device.h"

#include <cstdlib>

#include "device/linux/linux_device.h"
#include "device/sim/simulated_device.h"

namespace bravik::device {

// Decides between the real and the simulated device and builds the one decided on, in two separate
// steps, so that a caller can also hand openDevice a kind of its own choosing.
DeviceKind selectDeviceKind(const settings::Reader& settings) {
    // A variable set to an empty string still counts as set and gives the Linux device.
    if (const char* value = std::getenv(kDeviceVariable)) {
        return value == kSimulatedVariableValue ? DeviceKind::Simulated : DeviceKind::Linux;
    }
    const auto simulated = settings::readDword(settings, settings::Hive::LocalMachine,
                                               settings::kBravikKey, kSimulatedDeviceValue);
    // A missing value counts as 0.
    return simulated.value_or(0) != 0 ? DeviceKind::Simulated : DeviceKind::Linux;
}

std::unique_ptr<Device> openDevice(DeviceKind kind, const Clock& clock) {
    if (kind == DeviceKind::Simulated) {
        return std::make_unique<SimulatedDevice>(clock, SimulatedDevice::defaultFolder());
    }
    return std::make_unique<LinuxDevice>();
}

}  // namespace bravik::device
