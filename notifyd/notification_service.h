// notification_service.h - the notification service's event loop: starts the programs of the
// notification entries at their time and when the wall clock or the time zone changes.
#pragma once

#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/alarm_timer.h"
#include "platform/detached_process.h"
#include "platform/file_change_watch.h"
#include "platform/notification_socket.h"
#include "platform/notification_store.h"
#include "platform/signal_channel.h"

namespace bravik::notifyd {

// What the service works on; main fills it from the environment.
struct ServiceOptions {
    // The notification database (NotificationClient::defaultPath()).
    std::string databasePath;
    // The file that holds the time zone, watched for changes: the one TZ names, else
    // /etc/localtime (platform::timeZoneFilePath), or BRAVIK_LOCALTIME_PATH for tests.
    std::string localtimePath;
    // The scheduler, started when the database was found damaged and made anew: its wake-ups
    // went with the old one, and a pass registers them again.
    std::string schedulerPath;
};

// One service per user (the socket holds the instance lock). Single-threaded: one wait over
// the alarm timer, the control socket, the time-zone watch and the signals.
//
// - A time entry fires at its firing instant (platform::firingInstant) at least once: it is
//   marked as starting, its program starts, and then it is removed and recorded as fired. A
//   service killed in between starts it again when it starts (and says so), so a crash loses
//   no start; it repeats one only when it came between a start and its record. An entry that
//   stays until its program clears it (AfterFiring::RetryUntilCleared) is started again after
//   growing delays while it is still there; each new attempt is logged with how the last one
//   ended.
// - A damaged database is set aside and made anew (by the service or by a client); the
//   service then starts the scheduler, whose pass registers its wake-ups again.
// - Time entries whose firing instant passed while the service was down fire when it starts.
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
    // Starts a due time entry's program and records it as fired.
    void fire(const platform::NotificationEntry& entry);
    void clockChanged(const char* reason);
    void handleMessages();
    void checkTimeZone();
    // The process id, or nothing when the program could not be started.
    std::optional<pid_t> startProgram(const platform::NotificationEntry& entry);
    void reapChildren();
    // The reason a retried entry fires again, from how its last start ended.
    std::string howLastAttemptEnded(std::int64_t handle) const;
    void readTimer();
    // Logs a resume when the machine was suspended since the last look.
    void noticeResume();
    // Runs one step of the loop; a failure is logged and the step is tried again later.
    template <typename Step>
    void guarded(const char* what, Step step);
    void renewStoreIfSetAside();
    void startScheduler(const std::string& why);

    // Notes every database that this process sets aside, from before the store is first
    // opened, so that damage found at the start counts too.
    class SetAsideNotice {
    public:
        explicit SetAsideNotice(bool& noticed);
        ~SetAsideNotice();
        SetAsideNotice(const SetAsideNotice&) = delete;
        SetAsideNotice& operator=(const SetAsideNotice&) = delete;
    };

    std::unique_ptr<platform::NotificationSocket> m_socket;
    ServiceOptions m_options;
    // A database was set aside and made anew; the scheduler is started once the new one is
    // open.
    bool m_storeRenewed = false;
    SetAsideNotice m_setAsideNotice{m_storeRenewed};
    platform::NotificationStore m_store;
    // The store's reads found it damaged: it is opened again (and set aside) before the next
    // step.
    bool m_storeDamaged = false;
    platform::SignalChannel m_signals;
    platform::AlarmTimer m_timer;
    platform::FileChangeWatch m_timeZoneWatch;
    // What the time-zone file was when last looked at; a change fires only when it differs.
    std::string m_timeZoneIdentity;
    // Events of one replacement of the file come in a burst; they are handled together once it
    // has been quiet for a moment.
    std::optional<SteadyTime> m_timeZoneSettled;
    // Entries whose program this service started but whose record failed (the database busy):
    // the retry records them without starting them again.
    std::set<std::int64_t> m_unrecorded;
    // The processes started for RetryUntilCleared entries, by process id, and how the last
    // start of each such entry ended.
    std::map<pid_t, std::int64_t> m_attempts;
    std::map<std::int64_t, std::string> m_attemptEnded;
    // When a failed step is tried again.
    std::optional<SteadyTime> m_retryAt;
    // How long the machine had been suspended since it booted, when last looked at.
    std::chrono::milliseconds m_suspended{};
    bool m_stopping = false;
};

}  // namespace bravik::notifyd
