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
// With no time entry the timer is still armed this far ahead: only an armed timer reports
// jumps of the clock.
constexpr std::time_t kIdleWait = 7 * 24 * 3600;
// How often the service looks for the folder of the time-zone file while it is missing.
constexpr auto kWatchRenewal = 30s;

std::string describe(const platform::NotificationEntry& entry) {
    return "entry " + std::to_string(entry.handle) + " (" + entry.program +
           (entry.commandLine.empty() ? "" : " " + entry.commandLine) + ")";
}

}  // namespace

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
        log("the database was set aside as damaged; opening the new one");
        m_store = platform::NotificationStore(m_options.databasePath);
        m_storeDamaged = false;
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
    // Whatever came due while the service was down fires now.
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
                    platform::reapEndedChildren();
                } else {
                    m_stopping = true;
                }
            }
        }
        if (ready[1]) {
            guarded("the timer", [this] {
                switch (m_timer.read()) {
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
        if (ready[2]) {
            guarded("a message", [this] { handleMessages(); });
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
        m_unrecorded.insert(entry.handle);
        startProgram(entry);
    }
    m_store.recordFired(entry.handle, platform::localDateTimeOf(std::time(nullptr)));
    m_unrecorded.erase(entry.handle);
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

void NotificationService::handleMessages() {
    bool changed = false;
    for (const std::string& message : m_socket->receive()) {
        if (message == platform::kEntriesChangedMessage) {
            changed = true;
        } else if (message == platform::kClockChangedMessage) {
            clockChanged("clock change announced");
            changed = false;
        } else {
            log("ignored an unknown message of " + std::to_string(message.size()) + " bytes");
        }
    }
    if (changed) {
        reschedule();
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

void NotificationService::startProgram(const platform::NotificationEntry& entry) {
    std::vector<std::string> args{entry.program};
    for (auto& word : platform::splitCommandLine(entry.commandLine)) {
        args.push_back(std::move(word));
    }
    try {
        const auto pid = platform::startDetached(entry.program, args);
        log("started " + describe(entry) + " as process " + std::to_string(pid));
    } catch (const faults::Fault& fault) {
        log("cannot start " + describe(entry) + ": " + faults::faultText(fault));
    }
}

}  // namespace bravik::notifyd
