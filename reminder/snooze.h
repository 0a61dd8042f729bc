// snooze.h - how long an alarm rings and sleeps, and the notification that starts a snoozed
// alarm again.
#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <string>

#include "common/settings.h"

namespace bravik::reminder {

inline constexpr std::chrono::seconds kDefaultSnoozeTimeout{600};
inline constexpr std::chrono::milliseconds kDefaultActivityTimeout{300000};

// "Snooze Timeout" (seconds) and "Activity Timeout" (milliseconds), DWORDs under
// HKEY_LOCAL_MACHINE settings::kBravikKey, used as they are (0 included); the default when the
// value is missing, not a DWORD or not 4 bytes long.
std::chrono::seconds snoozeTimeout(const settings::Reader& settings);
std::chrono::milliseconds activityTimeout(const settings::Reader& settings);

// A run of the reminder as the notification service starts it: its program file and its
// arguments joined into one command line (platform::joinCommandLine), so that a restart
// receives exactly the same arguments.
struct RunIdentity {
    std::string program;
    std::string commandLine;
};

// The snooze notifications of one run.
class SnoozeService {
public:
    using Now = std::function<std::chrono::system_clock::time_point()>;

    // notificationsPath: the notification database (platform::NotificationClient::defaultPath()
    // for the user's); now: the current instant (system_clock::now() in the program);
    // startService: makes sure the notification service runs (platform::ensureServiceRunning in
    // the program), empty for none.
    SnoozeService(const settings::Reader& settings, RunIdentity run, std::string notificationsPath,
                  Now now, std::function<void()> startService = {});

    const RunIdentity& run() const { return m_run; }

    // Registers a time entry that starts the run again at the instant now + snoozeTimeout(),
    // rounded up to the next whole second (the entries hold seconds; a snooze never rings early),
    // and returns that instant: a snooze lasts its time also when the clocks change meanwhile.
    // Then starts the notification service, so that the entry is served; a service that cannot
    // be started leaves the entry for the next start of the service. Throws W32Fault (ENOENT)
    // when the run's program is unknown, and the faults of the notification client.
    std::time_t registerSnooze() const;

    // Clears the pending entries that would start this same alarm: the same program (compared
    // without regard to case) with the same arguments. The snoozes of other alarms stay, so
    // every snoozed alarm rings again. Returns how many were cleared; an entry that cannot be
    // cleared is skipped. Throws the client's faults when the entries cannot be listed.
    int removePendingSnoozes() const;

private:
    const settings::Reader& m_settings;
    RunIdentity m_run;
    std::string m_notificationsPath;
    Now m_now;
    std::function<void()> m_startService;
};

}  // namespace bravik::reminder
