// logind_sleep_guard.h - keeping the machine awake with a logind inhibitor on the system bus.
#pragma once

#include <QDBusConnection>
#include <optional>

#include "device/sleep_guard.h"

namespace bravik::device {

// org.freedesktop.login1.Manager.Inhibit with what "sleep:idle", who "Bravik" and mode "block";
// the inhibitor lasts as long as the file descriptor of the answer is open. The call is
// asynchronous, so that a slow or absent logind never holds up the alarm; a descriptor that
// comes after its hold was released is closed when it comes.
class LogindSleepGuard final : public SleepGuard {
public:
    // On the system bus, connected at the first hold.
    LogindSleepGuard() = default;
    // On another bus that a logind answers on (a test's own).
    explicit LogindSleepGuard(const QDBusConnection& bus) : m_bus(bus) {}

    // Throws faults::COMFault (source "D-Bus") when there is no system bus.
    std::unique_ptr<SleepHold> hold(const std::string& reason) override;

private:
    std::optional<QDBusConnection> m_bus;
};

}  // namespace bravik::device
