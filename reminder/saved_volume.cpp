// saved_volume.cpp - the saved user's volume and its holders, in the runtime folder.
#include "reminder/saved_volume.h"

#include <QCoreApplication>
#include <filesystem>

#include "common/faults.h"
#include "device/sim/simulated_device.h"
#include "platform/file_system.h"
#include "platform/user_folders.h"

namespace bravik::reminder {
namespace {

constexpr const char* kVolumeFile = "alarm-volume";
constexpr const char* kHolderPrefix = "alarm-volume.";
constexpr const char* kLockFile = "alarm-volume.lock";

std::string volumePath() {
    return platform::runtimeFolder() + "/" + kVolumeFile;
}

std::optional<device::Volume> readSaved() {
    try {
        return device::parseVolumeText(files::readFile(volumePath()));
    } catch (const faults::IFaultBase&) {
        return std::nullopt;
    }
}

// Whether an alarm other than the one of ownName holds the saved volume. The files of holders
// that are gone are removed on the way.
bool othersHold(const std::string& ownName) {
    bool living = false;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(platform::runtimeFolder(), error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(kHolderPrefix) || name == kLockFile || name == ownName) {
            continue;
        }
        if (platform::InstanceLock::tryAcquire(name)) {
            // Its holder is gone; the lock is ours until the file is removed.
            std::filesystem::remove(entry.path(), error);
        } else {
            living = true;
        }
    }
    return living;
}

}  // namespace

std::optional<device::Volume> SavedVolume::recover(device::DeviceVolume& device) {
    try {
        const platform::InstanceLock lock = platform::InstanceLock::acquire(kLockFile);
        const std::optional<device::Volume> saved = readSaved();
        if (!saved) {
            return std::nullopt;
        }
        if (othersHold({})) {
            return saved;
        }
        // Left behind by an alarm that could not end as it should.
        try {
            device.write(*saved);
        } catch (const faults::IFaultBase&) {
        }
        std::error_code error;
        std::filesystem::remove(volumePath(), error);
    } catch (const std::exception&) {
        // No runtime folder to share: each alarm keeps the volume it found.
    }
    return std::nullopt;
}

std::optional<device::Volume> SavedVolume::hold(device::Volume userVolume) {
    if (m_holder) {
        return std::nullopt;
    }
    try {
        const platform::InstanceLock lock = platform::InstanceLock::acquire(kLockFile);
        // Unique on the machine while this alarm lives: the process and its own count.
        static int holders = 0;
        m_holderName = kHolderPrefix + std::to_string(QCoreApplication::applicationPid()) + "." +
                       std::to_string(++holders);
        std::optional<device::Volume> saved;
        if (othersHold(m_holderName)) {
            saved = readSaved();
        }
        if (!saved) {
            platform::replaceFile(volumePath(), device::formatVolume(userVolume));
        }
        m_holder = platform::InstanceLock::tryAcquire(m_holderName);
        return saved;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void SavedVolume::release(device::DeviceVolume& device, bool restore) {
    if (!m_holder) {
        return;
    }
    try {
        const platform::InstanceLock lock = platform::InstanceLock::acquire(kLockFile);
        m_holder.reset();
        std::error_code error;
        std::filesystem::remove(platform::runtimeFolder() + "/" + m_holderName, error);
        if (othersHold(m_holderName)) {
            return;
        }
        const std::optional<device::Volume> saved = readSaved();
        if (saved && restore) {
            try {
                device.write(*saved);
            } catch (const faults::IFaultBase&) {
            }
        }
        std::filesystem::remove(volumePath(), error);
    } catch (const std::exception&) {
    }
}

}  // namespace bravik::reminder
