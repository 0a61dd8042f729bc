// rumble_vibrator.cpp - FF_RUMBLE of the first input device that has it.
#include "device/linux/rumble_vibrator.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "common/faults.h"

namespace bravik::device {
namespace {

// Finds an input device that can rumble, uploads an endless full-strength effect to it and plays
// that effect until told to stop. start() picks the device through openRumbleDevice(), which tries
// the names from eventDevices() in turn, and keeps the descriptor and the effect id together.
// stop() needs both, because the id means something only to the device that gave it out. An empty
// descriptor marks the idle state.
constexpr const char* kInputFolder = "/dev/input";

// The kernel fills the mask as an array of unsigned long. With 64-bit words, FF_RUMBLE (80) is bit
// 16 of word 1. The caller must size the vector to cover the bit, as nothing checks it here.
bool hasBit(const std::vector<unsigned long>& bits, unsigned bit) {
    constexpr unsigned kBitsPerWord = sizeof(unsigned long) * CHAR_BIT;
    return (bits[bit / kBitsPerWord] >> (bit % kBitsPerWord)) & 1UL;
}

std::vector<std::string> eventDevices() {
    std::vector<std::string> names;
    if (DIR* folder = opendir(kInputFolder)) {
        while (const dirent* entry = readdir(folder)) {
            if (std::string_view(entry->d_name).starts_with("event")) {
                names.push_back(entry->d_name);
            }
        }
        closedir(folder);
    }
    // event2 before event10.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return names;
}

files::FileDescriptor openRumbleDevice() {
    for (const auto& name : eventDevices()) {
        const std::string path = std::string(kInputFolder) + "/" + name;
        files::FileDescriptor fd(open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
        // A node that this user may not open for writing is passed over, and the search goes on.
        if (fd.get() < 0) {
            continue;
        }
        constexpr unsigned kBitsPerWord = sizeof(unsigned long) * CHAR_BIT;
        std::vector<unsigned long> bits(FF_CNT / kBitsPerWord + 1);
        // input(4)-style EVIOCGBIT(EV_FF, len): the force-feedback effects the device offers.
        if (ioctl(fd.get(), EVIOCGBIT(EV_FF, bits.size() * sizeof(unsigned long)), bits.data()) >=
                0 &&
            hasBit(bits, FF_RUMBLE)) {
            return fd;
        }
    }
    throw faults::W32Fault::fromSystemError(ENODEV);
}

void sendPlay(int fd, int effect, int count) {
    input_event event{};
    event.type = EV_FF;
    event.code = static_cast<decltype(event.code)>(effect);
    event.value = count;
    if (write(fd, &event, sizeof event) != static_cast<ssize_t>(sizeof event)) {
        throw faults::W32Fault::lastError();
    }
}

}  // namespace

RumbleVibrator::~RumbleVibrator() {
    try {
        stop();
    } catch (const faults::IFaultBase&) {
    }
}

void RumbleVibrator::start() {
    stop();
    files::FileDescriptor device = openRumbleDevice();
    ff_effect effect{};
    effect.type = FF_RUMBLE;
    // An id of -1 asks the kernel for a new effect slot; EVIOCSFF writes the chosen id back into
    // the struct.
    effect.id = -1;
    effect.u.rumble.strong_magnitude = 0xFFFF;
    effect.u.rumble.weak_magnitude = 0xFFFF;
    // A replay length of 0 runs the effect until it is stopped.
    effect.replay.length = 0;
    if (ioctl(device.get(), EVIOCSFF, &effect) < 0) {
        throw faults::W32Fault::lastError();
    }
    sendPlay(device.get(), effect.id, 1);
    // The members change only once the effect plays, so a throw above leaves the object idle.
    m_device = std::move(device);
    m_effect = effect.id;
}

void RumbleVibrator::stop() {
    if (m_device.get() < 0) {
        return;
    }
    // Taking the descriptor into a local closes the device even when sendPlay() throws.
    files::FileDescriptor device = std::move(m_device);
    const int effect = m_effect;
    m_effect = -1;
    sendPlay(device.get(), effect, 0);
    ioctl(device.get(), EVIOCRMFF, effect);
}

}  // namespace bravik::device
