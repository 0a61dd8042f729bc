// notification_service.h - the notification service's event loop: starts the programs of the
// notification entries at their time and when the wall clock or the time zone changes.
#pragma once

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "platform/alarm_timer.h"
#include "platform/file_change_watch.h"
#include "platform/notification_socket.h"
#include "platform/notification_store.h"
#include "platform/signal_channel.h"

namespace bravik::notifyd {

// What the service works on; main fills it from the environment.
struct ServiceOptions {
    // The notification database (NotificationClient::defaultPath()).
    std::string databasePath;
    // The file that holds the time zone, watched for changes: /etc/localtime, or
    // BRAVIK_LOCALTIME_PATH for tests.
    std::string localtimePath;
};

// One service per user (the socket holds the instance lock). Single-threaded: one poll() over
// the alarm timer, the control socket, the time-zone watch and the signals.
//
// - A time entry fires once: it is removed from the store in the transaction that records it
//   as fired, and then its program starts. A crash can therefore never start it twice; a crash
//   in the moment between that commit and the start loses that one start, and the fired record
//   shows it.
// - Time entries whose start time passed while the service was down fire when it starts.
// - Clock-change entries fire whenever the timer reports a jump of the wall clock, the time
//   zone file changes, or a client sends kClockChangedMessage; then the time entries are
//   placed on the clock again.
// - Programs start with their command line split by splitCommandLine, without a shell, in a
//   session of their own, with the service's environment; finished ones are reaped.
//
// Messages go to standard error, one line each.
class NotificationService {
public:
    NotificationService(std::unique_ptr<platform::NotificationSocket> socket,
                        ServiceOptions options);
    ~NotificationService();

    // Runs until SIGTERM, SIGINT or SIGHUP; returns the exit code.
    int run();

private:
    using SteadyTime = std::chrono::steady_clock::time_point;

    void log(const std::string& message) const;
    // Fires the time entries that are due and arms the timer for the next one.
    void reschedule();
    // Starts the time entries due at now, one at a time.
    void startDueEntries(const platform::LocalDateTime& now);
    void clockChanged(const char* reason);
    void handleMessages();
    void handleTimeZoneWatch();
    void checkTimeZone();
    void startProgram(const platform::NotificationEntry& entry);
    void reapChildren();
    // Logs a resume when the machine was suspended since the last look.
    void noticeResume();
    // Runs one step of the loop; a failure is logged and the step is tried again later.
    template <typename Step>
    void guarded(const char* what, Step step);

    std::unique_ptr<platform::NotificationSocket> m_socket;
    ServiceOptions m_options;
    platform::NotificationStore m_store;
    platform::SignalChannel m_signals;
    platform::AlarmTimer m_timer;
    platform::FileChangeWatch m_timeZoneWatch;
    // What the time-zone file was when last looked at; a change fires only when it differs.
    std::string m_timeZoneIdentity;
    // Events of one replacement of the file come in a burst; they are handled together once it
    // has been quiet for a moment.
    std::optional<SteadyTime> m_timeZoneSettled;
    // When a failed step is tried again.
    std::optional<SteadyTime> m_retryAt;
    // How long the machine had been suspended since it booted, when last looked at.
    std::chrono::milliseconds m_suspended{};
    bool m_stopping = false;
};

}  // namespace bravik::notifyd
