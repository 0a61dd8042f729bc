// device_volume.h - the device's output volume, two channels.
#pragma once

#include <cstdint>
#include <optional>

namespace bravik::device {

// A device volume: the left channel in the low 16 bits, the right channel in the high 16 bits,
// each 0 (silent) to 0xFFFF (loudest).
using Volume = std::uint32_t;

inline constexpr Volume kMaximumVolume = 0xFFFFFFFF;

constexpr Volume makeVolume(std::uint16_t left, std::uint16_t right) {
    return static_cast<Volume>(left) | (static_cast<Volume>(right) << 16);
}
constexpr std::uint16_t leftChannel(Volume volume) {
    return static_cast<std::uint16_t>(volume & 0xFFFF);
}
constexpr std::uint16_t rightChannel(Volume volume) {
    return static_cast<std::uint16_t>(volume >> 16);
}

class DeviceVolume {
public:
    virtual ~DeviceVolume() = default;
    // The current volume; none when the device has no volume that can be read.
    virtual std::optional<Volume> read() = 0;
    // Sets the volume. Throws a fault when it cannot be set.
    virtual void write(Volume volume) = 0;
};

}  // namespace bravik::device
