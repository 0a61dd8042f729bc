// volume_keeper.cpp - setting, ramping and restoring the device volume.
#include "reminder/volume_keeper.h"

#include <algorithm>

#include "common/faults.h"

namespace bravik::reminder {
namespace {

using device::leftChannel;
using device::makeVolume;
using device::rightChannel;

std::uint16_t percentOf(std::uint16_t channel, unsigned percent) {
    return static_cast<std::uint16_t>(channel * percent / 100u);
}

std::uint16_t stepUp(std::uint16_t current, std::uint16_t target) {
    const unsigned step = target > 20 ? target / 20u : 1u;
    return static_cast<std::uint16_t>(std::min<unsigned>(current + step, target));
}

}  // namespace

VolumeKeeper::VolumeKeeper(device::DeviceVolume& volume) : m_device(volume) {
    // A volume that other alarms saved is the user's; the device has one of theirs.
    const std::optional<device::Volume> saved = SavedVolume::recover(volume);
    const std::optional<device::Volume> current = volume.read();
    if (current) {
        m_saved = saved ? saved : current;
    }
    m_target = m_saved.value_or(0);
}

VolumeKeeper::~VolumeKeeper() {
    if (m_shared.held()) {
        m_shared.release(m_device, m_target != 0);
    } else if (m_saved && m_changed && m_target != 0) {
        write(*m_saved);
    }
}

void VolumeKeeper::overrideToMaximum() {
    if (m_saved) {
        m_target = device::kMaximumVolume;
    }
}

void VolumeKeeper::setPercent(unsigned percent) {
    if (!m_saved) {
        return;
    }
    percent = std::min(percent, 100u);
    write(makeVolume(percentOf(leftChannel(m_target), percent),
                     percentOf(rightChannel(m_target), percent)));
}

bool VolumeKeeper::step() {
    if (!m_saved) {
        return true;
    }
    const auto current = m_device.read();
    if (!current) {
        return false;
    }
    const device::Volume next = makeVolume(stepUp(leftChannel(*current), leftChannel(m_target)),
                                           stepUp(rightChannel(*current), rightChannel(m_target)));
    write(next);
    return next >= m_target;
}

void VolumeKeeper::write(device::Volume volume) {
    if (m_saved && !m_shared.held()) {
        // An alarm that started meanwhile may have saved the user's volume first.
        if (const auto saved = m_shared.hold(*m_saved)) {
            m_saved = saved;
        }
    }
    try {
        m_device.write(volume);
        m_changed = true;
    } catch (const faults::IFaultBase&) {
        // A mixer that refuses the volume leaves the alarm at whatever volume the device has.
    }
}

}  // namespace bravik::reminder
