// occurrence_text.cpp - occurrences as bravikctl prints them.
#include "ctl/occurrence_text.h"

#include <cstdio>
#include <ostream>

#include "platform/local_date_time.h"
#include "platform/wall_clock.h"
#include "taskdoc/occurrence.h"

namespace bravik::ctl {

using taskdoc::TimeValue;

namespace {

// Turns the local times a search finds into printed lines, and text into JSON strings.
// printOccurrences hands forEachOccurrence a callback that writes lines; forEachOccurrence calls
// the search repeatedly and passes each hit through firingText. Both the search start and every
// hit go through fieldsOf, which breaks a time value into the calendar fields the platform's clock
// functions take.
platform::LocalDateTime fieldsOf(TimeValue time) {
    const taskdoc::CalendarTime t = taskdoc::toCalendarTime(time);
    return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

}  // namespace

std::time_t instantOfLocal(TimeValue time) {
    return platform::instantOf(fieldsOf(time));
}

std::string firingText(TimeValue occurrence, std::time_t notBefore) {
    const std::time_t instant = platform::instantOf(fieldsOf(occurrence), notBefore);
    // The fields are read back from the instant instead of printed from occurrence, so a time the
    // clock change moved shows as the moment it really fires.
    const platform::LocalDateTime t = platform::localDateTimeOf(instant);
    const long offset = platform::utcOffsetAt(instant);
    // The sign is taken off before dividing and printed separately: an offset of -12600 seconds
    // gives 210 minutes and prints as -03:30.
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d%c%02ld:%02ld", t.year, t.month,
                  t.day, t.hour, t.minute, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return text;
}

void forEachOccurrence(TimeValue from, unsigned long count,
                       const std::function<TimeValue(TimeValue)>& search,
                       const std::function<void(const std::string&)>& print) {
    constexpr TimeValue kOneMinute = 60ull * 10'000'000;
    // Fixed before the loop, because from moves on with each hit while every firing is judged
    // against the same registration time.
    const std::time_t notBefore = instantOfLocal(from);
    for (unsigned long i = 0; i < count; ++i) {
        const TimeValue next = search(from);
        if (next == taskdoc::kNever) {
            print("");
            return;
        }
        print(firingText(next, notBefore));
        // The search may return its own bound, so the next one starts a minute later or it would
        // find the same occurrence again. Time values count 10,000,000 to the second.
        from = next + kOneMinute;
    }
}

void printOccurrences(std::ostream& out, TimeValue from, unsigned long count,
                      const std::function<TimeValue(TimeValue)>& search, std::string_view prefix) {
    forEachOccurrence(from, count, search, [&](const std::string& text) {
        out << prefix << (text.empty() ? "never" : text) << '\n';
    });
}

std::string jsonString(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\t':
                quoted += "\\t";
                break;
            case '\r':
                quoted += "\\r";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                    quoted += escape;
                } else {
                    quoted += c;
                }
        }
    }
    return quoted + "\"";
}

}  // namespace bravik::ctl
