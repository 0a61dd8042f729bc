// simulated_device.cpp - the recording device.
#include "device/sim/simulated_device.h"

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "common/file_descriptor.h"
#include "platform/file_system.h"
#include "platform/user_folders.h"

namespace bravik::device {
namespace {

// Stands in for a device by journaling requests and keeping only the volume in a file.
// SimulatedDevice owns one part for each kind of request; the parts, and the players and holds
// they hand out, refer to its one journal, so callers must drop those before the device goes. No
// sound is made: a player works out its position from the clock and its start time. Volume text
// leaves through formatVolume and comes back through parseVolumeText.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Playing and stopping only set or clear a start time; no timer runs, so a sound that reaches its
// end leaves no line in the journal.
class SimulatedPlayer final : public MediaPlayer {
public:
    SimulatedPlayer(const DeviceJournal& journal, const Clock& clock, std::string path,
                    std::chrono::milliseconds length)
        : m_journal(journal), m_clock(clock), m_path(std::move(path)), m_length(length) {}

    void play() override {
        m_journal.record("play", m_path);
        m_startedAt = m_clock.now();
    }

    void stop() override {
        m_journal.record("stop");
        m_startedAt.reset();
    }

    std::chrono::milliseconds position() const override {
        if (!m_startedAt) {
            return std::chrono::milliseconds(0);
        }
        // With a length of 1000 ms and a start at 5000, a clock at 5999 gives 999 and one at 6000
        // gives 0.
        const auto elapsed = m_clock.now() - *m_startedAt;
        // At the end the sound has gone back to its start, as a real player does.
        return elapsed < m_length ? elapsed : std::chrono::milliseconds(0);
    }

    // Every sound plays, whatever its file holds.
    std::string error() const override { return {}; }

private:
    const DeviceJournal& m_journal;
    const Clock& m_clock;
    std::string m_path;
    std::chrono::milliseconds m_length;
    // Empty before the first play() and after stop(), but still set once the sound has run out.
    std::optional<std::chrono::milliseconds> m_startedAt;
};

// The request lasts as long as the object: the constructor journals its start and the destructor
// its end. Two held at once journal two pairs, as nothing counts them.
class HeldLight final : public BacklightRequirement {
public:
    explicit HeldLight(const DeviceJournal& journal) : m_journal(journal) {
        m_journal.record("backlight", "held");
    }
    ~HeldLight() override { m_journal.record("backlight", "released"); }

private:
    const DeviceJournal& m_journal;
};

class HeldSleep final : public SleepHold {
public:
    explicit HeldSleep(const DeviceJournal& journal) : m_journal(journal) {
        m_journal.record("sleep", "held");
    }
    ~HeldSleep() override { m_journal.record("sleep", "released"); }

private:
    const DeviceJournal& m_journal;
};

}  // namespace

class SimulatedDevice::Sound final : public SoundOutput {
public:
    Sound(const DeviceJournal& journal, const Clock& clock, std::chrono::milliseconds length)
        : m_journal(journal), m_clock(clock), m_length(length) {}

    std::unique_ptr<MediaPlayer> play(const std::string& path) override {
        auto player = std::make_unique<SimulatedPlayer>(m_journal, m_clock, path, m_length);
        player->play();
        return player;
    }

private:
    const DeviceJournal& m_journal;
    const Clock& m_clock;
    std::chrono::milliseconds m_length;
};

class SimulatedDevice::Volume final : public DeviceVolume {
public:
    Volume(const DeviceJournal& journal, const std::string& path)
        : m_journal(journal), m_path(path) {}

    std::optional<device::Volume> read() override {
        // Only a file that does not exist means full volume; other failures go on to readFile,
        // where a fault becomes no value.
        if (platform::queryAttributes(m_path) == ENOENT) {
            return kMaximumVolume;
        }
        try {
            return parseVolumeText(files::readFile(m_path));
        } catch (const faults::IFaultBase&) {
            return std::nullopt;
        }
    }

    void write(device::Volume volume) override {
        // Journaled first, so the request is on record even if writing the file then throws.
        m_journal.record("volume", formatVolume(volume));
        platform::createFolderWithParents(files::folderOf(m_path));
        platform::replaceFile(m_path, formatVolume(volume) + "\n");
    }

private:
    const DeviceJournal& m_journal;
    std::string m_path;
};

class SimulatedDevice::Motor final : public Vibrator {
public:
    explicit Motor(const DeviceJournal& journal) : m_journal(journal) {}
    void start() override { m_journal.record("vibrate", "on"); }
    void stop() override { m_journal.record("vibrate", "off"); }

private:
    const DeviceJournal& m_journal;
};

class SimulatedDevice::Light final : public Backlight {
public:
    explicit Light(const DeviceJournal& journal) : m_journal(journal) {}
    std::unique_ptr<BacklightRequirement> request(const std::string&) override {
        return std::make_unique<HeldLight>(m_journal);
    }

private:
    const DeviceJournal& m_journal;
};

class SimulatedDevice::Sleep final : public SleepGuard {
public:
    explicit Sleep(const DeviceJournal& journal) : m_journal(journal) {}
    std::unique_ptr<SleepHold> hold(const std::string&) override {
        return std::make_unique<HeldSleep>(m_journal);
    }

private:
    const DeviceJournal& m_journal;
};

// Members are initialised in the order the class declares them, so the journal and the volume path
// exist before the parts that take them. The clock is kept by reference and must outlive the
// device.
SimulatedDevice::SimulatedDevice(const Clock& clock, std::string folder,
                                 std::chrono::milliseconds soundLength)
    : m_journal(folder + "/device.log"),
      m_volumePath(folder + "/device-volume"),
      m_sound(std::make_unique<Sound>(m_journal, clock, soundLength)),
      m_volume(std::make_unique<Volume>(m_journal, m_volumePath)),
      m_motor(std::make_unique<Motor>(m_journal)),
      m_light(std::make_unique<Light>(m_journal)),
      m_sleep(std::make_unique<Sleep>(m_journal)) {}

// Defined here, where the nested classes are complete, because unique_ptr needs the full type to
// delete a part.
SimulatedDevice::~SimulatedDevice() = default;

std::string SimulatedDevice::defaultFolder() {
    return platform::stateFolder() + "/bravik";
}

SoundOutput& SimulatedDevice::sound() {
    return *m_sound;
}
DeviceVolume& SimulatedDevice::volume() {
    return *m_volume;
}
Vibrator& SimulatedDevice::vibrator() {
    return *m_motor;
}
Backlight& SimulatedDevice::backlight() {
    return *m_light;
}
SleepGuard& SimulatedDevice::sleepGuard() {
    return *m_sleep;
}

std::optional<std::uint32_t> parseVolumeText(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
    }
    std::uint32_t volume = 0;
    // Exactly 8 hex digits fit 32 bits, so the conversion cannot overflow; blank text, empty by
    // now, is refused here too.
    if (text.size() != 8) {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), volume, 16);
    // from_chars stops at the first character that is no hex digit, so "0ccc0ccg" ends one short
    // of the text and is refused.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return volume;
}

std::string formatVolume(std::uint32_t volume) {
    // Room for "0x", 8 digits and the terminating null; the zero padding turns 0xccc into
    // "0x00000ccc".
    char text[11];
    std::snprintf(text, sizeof text, "0x%08x", volume);
    return text;
}

}  // namespace bravik::device
