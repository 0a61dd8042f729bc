// notification_service.cpp - the service's loop over the timer, its socket, the time-zone watch
// and the signals.
#include "notifyd/notification_service.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "common/faults.h"
#include "platform/command_line.h"
#include "platform/descriptor_wait.h"
#include "platform/detached_process.h"
#include "platform/local_date_time.h"
#include "platform/service_control.h"
#include "platform/steady_clocks.h"
#include "platform/wall_clock.h"

namespace bravik::notifyd {
namespace {

using namespace std::chrono_literals;

// How long the time-zone file must be quiet before a change counts: replacing it is a burst of
// events (a new link made, then renamed over the old one).
constexpr auto kSettleDelay = 200ms;
// How soon a step that failed (the database busy for longer than its timeout) is tried again.
constexpr auto kRetryDelay = 5s;
// How many ended attempts of retried entries are remembered for the log: the entries of passes
// that cleared their wake-up leave theirs behind.
constexpr std::size_t kAttemptsRemembered = 64;
// With no time entry the timer is still armed this far ahead: only an armed timer reports
// jumps of the clock.
constexpr std::time_t kIdleWait = 7 * 24 * 3600;
// How often the service looks for the folder of the time-zone file while it is missing.
constexpr auto kWatchRenewal = 30s;

// What a program needs to reach the user's display and session bus. Under a systemd user manager
// they come from the manager as it holds them at the start (desktops import them at login), not
// as they were when the service started, which may have been before any login.
std::vector<std::string> displayEnvironment() {
    static constexpr std::string_view kDisplayVariables[] = {
        "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_SESSION_TYPE"};
    return platform::userManagerEnvironment(kDisplayVariables);
}

std::string describe(const platform::NotificationEntry& entry) {
    return "entry " + std::to_string(entry.handle) + " (" + entry.program +
           (entry.commandLine.empty() ? "" : " " + entry.commandLine) + ")";
}

}  // namespace

NotificationService::SetAsideNotice::SetAsideNotice(bool& noticed) {
    platform::setSetAsideListener(
        [&noticed](const platform::SetAsideDatabase&) { noticed = true; });
}

NotificationService::SetAsideNotice::~SetAsideNotice() {
    platform::setSetAsideListener({});
}

NotificationService::NotificationService(std::unique_ptr<platform::NotificationSocket> socket,
                                         ServiceOptions options)
    : m_socket(std::move(socket)),
      m_options(std::move(options)),
      m_store(m_options.databasePath),
      m_signals({platform::kChildEndedSignal, platform::kTerminateSignal,
                 platform::kInterruptSignal, platform::kHangUpSignal}),
      m_timeZoneWatch(m_options.localtimePath),
      m_timeZoneIdentity(platform::fileIdentity(m_options.localtimePath)) {}

NotificationService::~NotificationService() = default;

void NotificationService::log(const std::string& message) const {
    const std::string line =
        "bravik-notifyd: " +
        platform::formatLocalDateTime(platform::localDateTimeOf(std::time(nullptr))) + " " +
        message + "\n";
    std::fputs(line.c_str(), stderr);
}

void NotificationService::noticeResume() {
    const std::chrono::milliseconds suspended = platform::suspendedSinceBoot();
    // The two clocks are read one after the other, so the difference wobbles a little.
    if (suspended - m_suspended >= 1s) {
        const auto asleep =
            std::chrono::duration_cast<std::chrono::seconds>(suspended - m_suspended);
        log("waking from suspend after " + std::to_string(asleep.count()) + " s asleep");
    }
    m_suspended = suspended;
}

template <typename Step>
void NotificationService::guarded(const char* what, Step step) {
    try {
        renewStoreIfSetAside();
        if (m_storeRenewed) {
            startScheduler("the database was made anew");
        }
        step();
    } catch (const platform::SqliteFault& fault) {
        m_storeDamaged = fault.kind() == platform::SqliteFault::Kind::Corrupt;
        log(std::string(what) + " failed, trying again shortly: " + faults::faultText(fault));
        m_retryAt = std::chrono::steady_clock::now() + kRetryDelay;
    } catch (...) {
        log(std::string(what) + " failed, trying again shortly: " +
            faults::currentExceptionText(faults::TextRule::AnyException, "unexpected error"));
        m_retryAt = std::chrono::steady_clock::now() + kRetryDelay;
    }
}

// A damaged database is set aside and made anew by whichever program finds it first; the
// service then works on the new one, and on a new one of its own when its reads find the
// damage (opening sets the damaged file aside).
void NotificationService::renewStoreIfSetAside() {
    if (m_storeDamaged || m_store.isReplaced()) {
        m_store = platform::NotificationStore(m_options.databasePath);
        log("opened the database again: the one it had was damaged, set aside or cut short");
        m_storeDamaged = false;
        m_storeRenewed = true;
    }
}

void NotificationService::startScheduler(const std::string& why) {
    m_storeRenewed = false;
    const std::string& program = m_options.schedulerPath;
    try {
        const pid_t pid =
            platform::startDetached(program, std::vector<std::string>{program},
                                    platform::ErrorOutput::Null, displayEnvironment());
        log(why + "; started the scheduler " + program + " as process " + std::to_string(pid) +
            " to register its wake-ups again");
    } catch (const faults::Fault& fault) {
        log(why + "; cannot start the scheduler " + program + ": " + faults::faultText(fault));
    }
}

int NotificationService::run() {
    log(std::string("started; database ") + m_options.databasePath + ", time zone file " +
        m_options.localtimePath + "; " +
        (m_timer.wakesFromSuspend()
             ? "its timer can wake the machine from suspend"
             : "its timer cannot wake the machine from suspend (that needs CAP_WAKE_ALARM): "
               "what comes due during a suspend starts at the resume"));
    m_suspended = platform::suspendedSinceBoot();
    // Whatever came due while the service was down fires now; a database found damaged on
    // opening has the scheduler register its wake-ups again.
    guarded("catching up", [this] { reschedule(); });

    while (!m_stopping) {
        std::optional<SteadyTime> deadline = m_timeZoneSettled;
        if (m_retryAt && (!deadline || *m_retryAt < *deadline)) {
            deadline = m_retryAt;
        }
        const bool watching = m_timeZoneWatch.isWatching();
        if (!watching) {
            const SteadyTime renewal = std::chrono::steady_clock::now() + kWatchRenewal;
            deadline = deadline ? std::min(*deadline, renewal) : renewal;
        }
        const int fds[] = {m_signals.fd(), m_timer.fd(), m_socket->fd(), m_timeZoneWatch.fd()};
        std::vector<bool> ready;
        try {
            ready = platform::waitForReadable(fds, deadline);
        } catch (const faults::W32Fault& fault) {
            log("poll failed: " + faults::faultText(fault));
            return 1;
        }
        noticeResume();
        if (ready[0]) {
            for (const int signal : m_signals.read()) {
                if (signal == platform::kChildEndedSignal) {
                    reapChildren();
                } else {
                    m_stopping = true;
                }
            }
        }
        if (ready[1]) {
            readTimer();
        }
        if (ready[2]) {
            handleMessages();
        }
        if ((ready[3] || !watching) && m_timeZoneWatch.readChanges()) {
            m_timeZoneSettled = std::chrono::steady_clock::now() + kSettleDelay;
        }
        const SteadyTime now = std::chrono::steady_clock::now();
        if (m_timeZoneSettled && now >= *m_timeZoneSettled) {
            m_timeZoneSettled.reset();
            guarded("the time zone", [this] { checkTimeZone(); });
        }
        if (m_retryAt && now >= *m_retryAt) {
            m_retryAt.reset();
            guarded("rescheduling", [this] { reschedule(); });
        }
    }
    log("stopped");
    return 0;
}

// The timer is read before anything that can fail, so that a step that fails leaves no
// readable descriptor behind to wake the loop again at once.
void NotificationService::readTimer() {
    platform::AlarmTimer::Event event = platform::AlarmTimer::Event::None;
    try {
        event = m_timer.read();
    } catch (const faults::Fault& fault) {
        log("reading the timer failed: " + faults::faultText(fault));
        m_retryAt = std::chrono::steady_clock::now() + kRetryDelay;
        return;
    }
    guarded("the timer", [this, event] {
        switch (event) {
            case platform::AlarmTimer::Event::Expired:
                reschedule();
                break;
            case platform::AlarmTimer::Event::ClockChanged:
                clockChanged("the wall clock changed");
                break;
            case platform::AlarmTimer::Event::None:
                break;
        }
    });
}

void NotificationService::reschedule() {
    for (;;) {
        const std::time_t now = std::time(nullptr);
        for (const auto& entry : m_store.dueEntries(now)) {
            fire(entry);
        }
        const auto next = m_store.nextFiring();
        if (!next) {
            m_timer.armAt(now + kIdleWait);
            return;
        }
        if (*next > now) {
            m_timer.armAt(*next);
            return;
        }
        // The clock passed the next firing instant meanwhile: take that entry as well.
    }
}

void NotificationService::fire(const platform::NotificationEntry& entry) {
    // A start that this service made but could not record yet is not made again.
    if (!m_unrecorded.contains(entry.handle)) {
        if (entry.starting) {
            log("recovered " + describe(entry) +
                ", left starting by a service that stopped; starting it again");
        } else if (!m_store.markStarting(entry.handle)) {
            return;  // cleared since it was listed
        }
        if (entry.attempts > 0) {
            log(describe(entry) + " was not cleared by its program after " +
                std::to_string(entry.attempts) + (entry.attempts == 1 ? " start" : " starts") +
                " (" + howLastAttemptEnded(entry.handle) + "); starting it again");
        }
        m_unrecorded.insert(entry.handle);
        const std::optional<pid_t> pid = startProgram(entry);
        if (pid && entry.afterFiring == platform::AfterFiring::RetryUntilCleared) {
            m_attempts[*pid] = entry.handle;
        }
    }
    m_store.recordFired(entry.handle, std::time(nullptr));
    m_unrecorded.erase(entry.handle);
}

void NotificationService::reapChildren() {
    for (const platform::EndedChild& child : platform::reapEndedChildren()) {
        const auto attempt = m_attempts.find(child.pid);
        if (attempt == m_attempts.end()) {
            continue;
        }
        m_attemptEnded[attempt->second] =
            "process " + std::to_string(child.pid) + " " + child.howEnded;
        m_attempts.erase(attempt);
        if (m_attemptEnded.size() > kAttemptsRemembered) {
            m_attemptEnded.erase(m_attemptEnded.begin());  // the oldest handle
        }
    }
}

std::string NotificationService::howLastAttemptEnded(std::int64_t handle) const {
    if (const auto ended = m_attemptEnded.find(handle); ended != m_attemptEnded.end()) {
        return ended->second;
    }
    for (const auto& [pid, attempted] : m_attempts) {
        if (attempted == handle) {
            return "process " + std::to_string(pid) + " is still running";
        }
    }
    return "started before this service";
}

void NotificationService::clockChanged(const char* reason) {
    log(std::string(reason) + "; starting the clock-change entries");
    // The zone may be what changed; the C library reads it again only when asked.
    platform::reloadTimeZone();
    for (const auto& entry : m_store.eventEntries(platform::kClockChangedEvent)) {
        startProgram(entry);
    }
    // The timer was cancelled by the jump; the time entries go on the clock again, and those
    // the jump passed fire now.
    reschedule();
}

// The messages are read before anything that can fail, so that a step that fails leaves no
// readable socket behind to wake the loop again at once.
void NotificationService::handleMessages() {
    std::vector<std::string> messages;
    try {
        messages = m_socket->receive();
    } catch (const faults::Fault& fault) {
        log("reading the messages failed: " + faults::faultText(fault));
        return;
    }
    bool changed = false;
    bool clockChange = false;
    for (const std::string& message : messages) {
        if (message == platform::kEntriesChangedMessage) {
            changed = true;
        } else if (message == platform::kClockChangedMessage) {
            clockChange = true;
        } else {
            log("ignored an unknown message of " + std::to_string(message.size()) + " bytes");
        }
    }
    if (clockChange) {
        guarded("a clock change", [this] { clockChanged("clock change announced"); });
    } else if (changed) {
        guarded("a message", [this] { reschedule(); });
    }
}

void NotificationService::checkTimeZone() {
    std::string identity = platform::fileIdentity(m_options.localtimePath);
    // While the file is missing (between removing a link and making the new one) the change
    // is not over yet; the next event brings the new file.
    if (identity.empty() || identity == m_timeZoneIdentity) {
        return;
    }
    m_timeZoneIdentity = std::move(identity);
    clockChanged("the time zone changed");
}

std::optional<pid_t> NotificationService::startProgram(const platform::NotificationEntry& entry) {
    std::vector<std::string> args{entry.program};
    for (auto& word : platform::splitCommandLine(entry.commandLine)) {
        args.push_back(std::move(word));
    }
    try {
        const pid_t pid = platform::startDetached(entry.program, args, platform::ErrorOutput::Null,
                                                  displayEnvironment());
        log("started " + describe(entry) + " as process " + std::to_string(pid));
        return pid;
    } catch (const faults::Fault& fault) {
        log("cannot start " + describe(entry) + ": " + faults::faultText(fault));
        return std::nullopt;
    }
}

}  // namespace bravik::notifyd
