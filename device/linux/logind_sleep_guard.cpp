// logind_sleep_guard.cpp - the inhibitor lock of systemd-logind.
#include "device/linux/logind_sleep_guard.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QPointer>
#include <cstdio>

#include "common/faults.h"

namespace bravik::device {
namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");

// One Inhibit call and the descriptor of its answer. It lives until the descriptor is closed
// or the call has failed, which may be after the hold that asked for it is gone.
class Inhibitor : public QObject {
public:
    Inhibitor(const QDBusConnection& bus, const QString& reason) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
        call << QStringLiteral("sleep:idle") << QStringLiteral("Bravik") << reason
             << QStringLiteral("block");
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
            const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
            watcher->deleteLater();
            if (reply.isError()) {
                // No logind (a container, a machine without systemd): the alarm rings all the
                // same, and the machine may sleep under it as it could before.
                std::fprintf(stderr, "reminder: the machine cannot be kept awake: %s\n",
                             qPrintable(reply.error().message()));
                deleteLater();
                return;
            }
            if (m_released) {
                // The reply's descriptor closes with the reply.
                deleteLater();
                return;
            }
            m_descriptor = reply.value();
        });
    }

    // Closes the descriptor at once, which ends the inhibitor: the process may end before
    // the event loop deletes this object.
    void release() {
        m_released = true;
        if (m_descriptor.isValid()) {
            m_descriptor = QDBusUnixFileDescriptor();
            deleteLater();
        }
    }

private:
    QDBusUnixFileDescriptor m_descriptor;
    bool m_released = false;
};

class Hold final : public SleepHold {
public:
    explicit Hold(Inhibitor* inhibitor) : m_inhibitor(inhibitor) {}
    ~Hold() override {
        if (m_inhibitor) {
            m_inhibitor->release();
        }
    }

private:
    QPointer<Inhibitor> m_inhibitor;
};

}  // namespace

std::unique_ptr<SleepHold> LogindSleepGuard::hold(const std::string& reason) {
    const QDBusConnection bus = m_bus.value_or(QDBusConnection::systemBus());
    if (!bus.isConnected()) {
        throw faults::COMFault(faults::kGenericFailure, "D-Bus",
                               bus.lastError().message().toStdString());
    }
    return std::make_unique<Hold>(new Inhibitor(bus, QString::fromStdString(reason)));
}

}  // namespace bravik::device
