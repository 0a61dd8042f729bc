// simulated_device.h - a device that records what it is asked to do, for tests and for
// machines without the hardware.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "device/device.h"
#include "device/sim/device_journal.h"

namespace bravik::device {

// A device whose state lives in a folder (platform::stateFolder() + "/bravik" for the one
// openDevice() makes):
//   - device-volume: the volume as 8 hex digits, with or without "0x" (written as "0x" and 8
//     lower-case digits and a newline); a missing file reads as kMaximumVolume, any other
//     content as a volume that cannot be read;
//   - device.log: the journal of every request (DeviceJournal).
// Every sound plays for soundLength by clock and then ends, whatever its file holds; nothing
// checks that the file exists.
class SimulatedDevice final : public Device {
public:
    static constexpr std::chrono::milliseconds kDefaultSoundLength{1000};

    SimulatedDevice(const Clock& clock, std::string folder,
                    std::chrono::milliseconds soundLength = kDefaultSoundLength);
    ~SimulatedDevice() override;

    // platform::stateFolder() + "/bravik".
    static std::string defaultFolder();

    const std::string& journalPath() const { return m_journal.path(); }
    const std::string& volumePath() const { return m_volumePath; }

    SoundOutput& sound() override;
    DeviceVolume& volume() override;
    Vibrator& vibrator() override;
    Backlight& backlight() override;
    SleepGuard& sleepGuard() override;

private:
    class Sound;
    class Volume;
    class Motor;
    class Light;
    class Sleep;

    DeviceJournal m_journal;
    std::string m_volumePath;
    std::unique_ptr<Sound> m_sound;
    std::unique_ptr<Volume> m_volume;
    std::unique_ptr<Motor> m_motor;
    std::unique_ptr<Light> m_light;
    std::unique_ptr<Sleep> m_sleep;
};

// The volume text of a device-volume file; none when it is not 8 hex digits with or without
// "0x", with white space around them.
std::optional<std::uint32_t> parseVolumeText(std::string_view text);
// "0x" and 8 lower-case hex digits.
std::string formatVolume(std::uint32_t volume);

}  // namespace bravik::device
