// device_journal.h - the simulated device's record of what it was asked to do.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace bravik::device {

// The journal is a text file with one line per request, its fields separated by tabs:
//
//   <milliseconds since the process started> <process id> <event> [<argument>]
//
//   1234	4711	volume	0x0ccc0ccc
//   1240	4711	play	/usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga
//   9000	4711	stop
//
// Events and arguments: "volume" and the new volume as "0x" and 8 lower-case hex digits;
// "vibrate" "on" or "off"; "backlight" "held" or "released"; "play" and the path as the player
// got it, once for every start; "stop" without an argument (and without its tab).
//
// Each line is written with one write(2) to a file opened with O_APPEND, so the lines of
// several processes that write at once never mix.
class DeviceJournal {
public:
    explicit DeviceJournal(std::string path);

    const std::string& path() const { return m_path; }

    // Appends a line; its folder is created when missing. Failures are swallowed: the journal
    // is a record for tests, and recording must not change what the device does.
    void record(std::string_view event, std::string_view argument = {}) const;

private:
    std::string m_path;
};

struct JournalEntry {
    std::chrono::milliseconds time{0};
    long processId = 0;
    std::string event;
    std::string argument;

    friend bool operator==(const JournalEntry&, const JournalEntry&) = default;
};

// The entries of a journal file in order; none when the file does not exist. Throws
// faults::Fault naming the line for a line that is not in the journal's form.
std::vector<JournalEntry> readDeviceJournal(const std::string& path);

}  // namespace bravik::device
