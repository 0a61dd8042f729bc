// wall_clock.cpp - local fields of instants by localtime_r, and instants of local fields by the
// offsets in force around them.
#include "platform/wall_clock.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "common/faults.h"

namespace bravik::platform {
namespace {

std::tm fieldsOf(std::time_t instant) {
    std::tm fields{};
    if (localtime_r(&instant, &fields) == nullptr) {
        throw faults::W32Fault::fromSystemError(EOVERFLOW);
    }
    return fields;
}

}  // namespace

std::time_t fieldsAsUtc(const LocalDateTime& time) {
    std::tm fields{};
    fields.tm_year = time.year - 1900;
    fields.tm_mon = time.month - 1;
    fields.tm_mday = time.day;
    fields.tm_hour = time.hour;
    fields.tm_min = time.minute;
    fields.tm_sec = time.second;
    return timegm(&fields);
}

LocalDateTime localDateTimeOf(std::time_t instant) {
    const std::tm fields = fieldsOf(instant);
    // A leap second (a zone that counts them) reads as the second before it: the fields have no
    // place for second 60.
    return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
            fields.tm_hour,        fields.tm_min,     std::min(fields.tm_sec, 59)};
}

long utcOffsetAt(std::time_t instant) {
    return fieldsOf(instant).tm_gmtoff;
}

std::time_t instantOf(const LocalDateTime& time, std::optional<std::time_t> notBefore) {
    // An instant that reads time is the fields as UTC minus the offset in force at it. The
    // offsets in force within a day either side are those at both ends and in the middle
    // (zones change their offset at most twice in two days), so these are all the candidates.
    const std::time_t naive = fieldsAsUtc(time);
    std::vector<std::time_t> candidates;
    for (const std::time_t probe : {naive - kLargestUtcOffset, naive, naive + kLargestUtcOffset}) {
        candidates.push_back(naive - utcOffsetAt(probe));
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    std::vector<std::time_t> instances;
    for (const std::time_t candidate : candidates) {
        if (localDateTimeOf(candidate) == time) {
            instances.push_back(candidate);
        }
    }
    if (!instances.empty()) {
        if (!notBefore) {
            return instances.front();
        }
        const auto first = std::find_if(instances.begin(), instances.end(),
                                        [&](std::time_t t) { return t >= *notBefore; });
        return first != instances.end() ? *first : instances.back();
    }
    // A gap: the clock reads earlier than time at the earliest candidate and later at the latest
    // (the offset grew across the gap), and runs on steadily in between, so the first instant
    // that reads time or later is found by halving.
    std::time_t lowest = candidates.front();
    std::time_t highest = candidates.back();
    if (!(localDateTimeOf(lowest) < time) || localDateTimeOf(highest) < time) {
        lowest = naive - kLargestUtcOffset;
        highest = naive + kLargestUtcOffset;
    }
    while (highest - lowest > 1) {
        const std::time_t middle = lowest + (highest - lowest) / 2;
        if (localDateTimeOf(middle) < time) {
            lowest = middle;
        } else {
            highest = middle;
        }
    }
    return highest;
}

WallInstant wallClockNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return WallInstant{std::chrono::seconds{now.tv_sec} +
                       std::chrono::milliseconds{now.tv_nsec / 1'000'000}};
}

void reloadTimeZone() {
    // tzset(3) reads the zone again only when TZ differs from what it saw last; with TZ unset it
    // looks at /etc/localtime every time, but TZ=:/etc/localtime, as many set it, would keep the
    // zone of the program's start for good. Setting another value in between makes it read.
    const char* configured = std::getenv("TZ");
    if (configured == nullptr) {
        tzset();
        return;
    }
    const std::string kept = configured;
    setenv("TZ", "UTC0", 1);
    tzset();
    setenv("TZ", kept.c_str(), 1);
    tzset();
}

std::string timeZoneFilePath() {
    const char* configured = std::getenv("TZ");
    if (configured == nullptr) {
        return "/etc/localtime";
    }
    std::string_view zone = configured;
    if (zone.starts_with(':')) {
        zone.remove_prefix(1);
    }
    if (zone.empty()) {
        return {};  // UTC, from no file
    }
    if (zone.starts_with('/')) {
        return std::string(zone);
    }
    // A zone's name is a file of the zone database; a rule ("CET-1CEST") usually is not.
    const char* folder = std::getenv("TZDIR");
    std::string path =
        std::string(folder && *folder ? folder : "/usr/share/zoneinfo") + "/" + std::string(zone);
    return access(path.c_str(), F_OK) == 0 ? path : std::string();
}

}  // namespace bravik::platform
