// wake_up_chain_test.cpp - the wake-up chain through every change of the clock of every zone in
// the system's time-zone database: a pass registers its next wake-up as a local time, the
// notification service fires it at the instant it means, and the pass it starts decides what is
// due by the wall clock. Simulated instant by instant, without waiting.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/notification_store.h"
#include "platform/wall_clock.h"
#include "taskdoc/occurrence.h"
#include "taskdoc/schedule.h"
#include "taskdoc/time_value.h"
#include "testsupport/scoped_time_zone.h"

namespace bravik::scheduler {
using taskdoc::kTicksPerMinute;
using taskdoc::localTimeValue;
using taskdoc::nextOccurrence;
using taskdoc::TimeValue;
using taskdoc::toLocalDateTime;

namespace {

namespace fs = std::filesystem;

constexpr const char* kZoneFolder = "/usr/share/zoneinfo";

// The zone files of the database, one name for each distinct content (most zones are links or
// copies of another), without the posix/ and right/ trees that repeat the whole database.
std::vector<std::string> distinctZones() {
    std::vector<std::string> zones;
    std::set<std::string> contents;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(kZoneFolder, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path relative = fs::relative(it->path(), kZoneFolder);
        const std::string top = relative.begin()->string();
        if (it->is_directory() && (top == "posix" || top == "right")) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file()) {
            continue;
        }
        std::ifstream file(it->path(), std::ios::binary);
        std::string content{std::istreambuf_iterator<char>(file), {}};
        if (content.starts_with("TZif") && contents.insert(std::move(content)).second) {
            zones.push_back(relative.string());
        }
    }
    return zones;
}

// The instants at which the current zone changes its offset, from..to: found day by day, each
// narrowed down to its second. (Zones change at most once in a day.)
std::vector<std::time_t> offsetChanges(std::time_t from, std::time_t to) {
    constexpr std::time_t kDay = 86400;
    std::vector<std::time_t> changes;
    long offset = platform::utcOffsetAt(from);
    for (std::time_t day = from; day < to; day += kDay) {
        const long next = platform::utcOffsetAt(day + kDay);
        if (next == offset) {
            continue;
        }
        std::time_t before = day;
        std::time_t after = day + kDay;
        while (after - before > 1) {
            const std::time_t middle = before + (after - before) / 2;
            (platform::utcOffsetAt(middle) == offset ? before : after) = middle;
        }
        changes.push_back(after);
        offset = next;
    }
    return changes;
}

// One start of a due task: the window of occurrences it stands for (effective time to pass
// start, both in wall-clock time values).
struct Run {
    TimeValue from;
    TimeValue to;
};

// A pass starts this long after the wake-up that started it.
constexpr auto kPassDelay = std::chrono::milliseconds(500);

TimeValue wallClockAt(std::time_t instant) {
    return localTimeValue(platform::WallInstant{std::chrono::seconds{instant}} + kPassDelay);
}

// The chain around one change of the clock, from a pass the console started at first until
// last: what the task ran, or the first fault found, as a message.
std::string walk(const taskdoc::Schedule& schedule, std::time_t first, std::time_t last) {
    std::optional<TimeValue> stored;
    std::vector<Run> runs;
    const TimeValue startWall = wallClockAt(first);
    TimeValue lastWall = startWall;
    bool firstPass = true;
    for (std::time_t at = first; at <= last;) {
        // The pass: what is due since the stored wake-up, then the next wake-up from now.
        const TimeValue now = wallClockAt(at);
        const TimeValue effective = stored && *stored <= now ? *stored : now;
        if (nextOccurrence(schedule, effective) <= now) {
            runs.push_back({effective, now});
        } else if (!firstPass) {
            return "a wake-up at " + std::to_string(at) + " found nothing due";
        }
        firstPass = false;
        lastWall = std::max(lastWall, now);
        const TimeValue next = nextOccurrence(schedule, now);
        stored = next;
        // Registered with the service, which fires it at the instant it means, or at once when
        // that has passed.
        platform::NotificationEntry entry;
        entry.start = toLocalDateTime(next);
        entry.registered = at;
        const std::time_t fires = std::max(platform::firingInstant(entry), at + 1);
        if (wallClockAt(fires) < next) {
            return "the wake-up for " + platform::formatLocalDateTime(entry.start) +
                   " registered at " + std::to_string(at) + " fired early, at " +
                   std::to_string(fires);
        }
        at = fires;
    }
    // Every occurrence the wall clock reached is covered by exactly one run.
    for (TimeValue occurrence = nextOccurrence(schedule, startWall + 1); occurrence <= lastWall;
         occurrence = nextOccurrence(schedule, occurrence + kTicksPerMinute)) {
        const auto covering = std::count_if(runs.begin(), runs.end(), [&](const Run& run) {
            return run.from <= occurrence && occurrence <= run.to;
        });
        if (covering != 1) {
            return platform::formatLocalDateTime(toLocalDateTime(occurrence)) +
                   (covering == 0 ? " was lost" : " ran " + std::to_string(covering) + " times");
        }
    }
    return {};
}

TEST(WakeUpChainTest, EveryChangeOfEveryZoneLosesNothingRunsNothingTwiceAndNothingEarly) {
    const std::vector<std::string> zones = distinctZones();
    if (zones.empty()) {
        GTEST_SKIP() << "no time-zone database in " << kZoneFolder;
    }
    // Every quarter of an hour: the clocks change on whole and half hours, and some zones are
    // a quarter of an hour off.
    taskdoc::Schedule schedule;
    schedule.setMinutes(std::string_view("0,15,30,45"));
    const std::time_t from = platform::fieldsAsUtc({2000, 1, 1, 0, 0, 0});
    const std::time_t to = platform::fieldsAsUtc({2040, 12, 31, 0, 0, 0});
    int changes = 0;
    for (const std::string& zone : zones) {
        const testsupport::ScopedTimeZone scoped(zone);
        for (const std::time_t change : offsetChanges(from, to)) {
            ++changes;
            const std::time_t jump =
                std::abs(platform::utcOffsetAt(change) - platform::utcOffsetAt(change - 1));
            // Until the clock has passed both sides of the change, from a pass that the console
            // started well before it, just before it, or a little after it (in the second
            // instance of a repeated hour, just before an occurrence).
            const std::time_t last = change + 3600 + jump;
            for (const std::time_t first : {change - 3600 - jump + 7, change - 10, change + 890}) {
                const std::string fault = walk(schedule, first, last);
                ASSERT_EQ(fault, "")
                    << zone << ", change at " << change << ", first pass at " << first;
            }
        }
    }
    EXPECT_GT(changes, 1000) << "the database holds the daylight-saving changes of " << zones.size()
                             << " zones";
}

}  // namespace
}  // namespace bravik::scheduler
