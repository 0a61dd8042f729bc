// scheduled_time.h - "Scheduled time" written as a pass writes it, for tests that start a chain
// from a given wake-up.
#pragma once

#include <cstdint>
#include <vector>

#include "common/settings.h"
#include "platform/local_date_time.h"
#include "platform/settings_store.h"
#include "platform/wall_clock.h"

namespace bravik::testsupport {

// Stores the local time as "Scheduled time": 100-ns intervals since 1601 of the fields, 8 bytes,
// low byte first.
inline void storeScheduledTime(const platform::LocalDateTime& time) {
    // Seconds from 1601-01-01 to 1970-01-01.
    constexpr std::uint64_t kSecondsTo1970 = 11'644'473'600ULL;
    const std::uint64_t value =
        (static_cast<std::uint64_t>(platform::fieldsAsUtc(time)) + kSecondsTo1970) * 10'000'000ULL;
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 8; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    platform::SettingsStore::openDefault().write(settings::Hive::LocalMachine, settings::kBravikKey,
                                                 settings::kScheduledTime,
                                                 settings::Value::binary(bytes));
}

}  // namespace bravik::testsupport
