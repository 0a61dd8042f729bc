// screen_saver_backlight.cpp - the idle inhibitor of the session's screen saver.
#include "device/linux/screen_saver_backlight.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include "common/faults.h"

namespace bravik::device {
namespace {

// Keeps the session's screen saver from starting for as long as the returned requirement lives.
// request() sends Inhibit without waiting, and the answer brings a cookie that UnInhibit must hand
// back. Destroying the requirement calls release(), which may come before or after that answer;
// whichever comes second sends UnInhibit. The answer arrives through the event loop, so that must
// run.
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

// One Inhibit call and its cookie. It lives until the inhibition is lifted or has failed, which
// may be after the requirement that asked for it is gone.
class Inhibition : public QObject {
public:
    Inhibition(QDBusConnection bus, const QString& reason) : m_bus(std::move(bus)) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
        call << QStringLiteral("reminder") << reason;
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
            const QDBusPendingReply<uint> reply = *watcher;
            // Deletion is deferred because this handler runs inside the watcher's own signal.
            watcher->deleteLater();
            if (reply.isError()) {
                // A failed call gave no cookie, so there is nothing to lift.
                deleteLater();
                return;
            }
            m_cookie = reply.value();
            m_answered = true;
            if (m_released) {
                unInhibit();
            }
        });
    }

    // Released before the answer, this only sets the flag. If cookie 7 then arrives, the handler
    // stores it, sees the flag and sends UnInhibit with 7.
    void release() {
        m_released = true;
        if (m_answered) {
            unInhibit();
        }
    }

private:
    void unInhibit() {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                           QStringLiteral("UnInhibit"));
        call << m_cookie;
        m_bus.asyncCall(call);
        deleteLater();
    }

    QDBusConnection m_bus;
    uint m_cookie = 0;
    // Tells whether the cookie is real, so that no cookie value has to stand for "none yet".
    bool m_answered = false;
    bool m_released = false;
};

class Requirement final : public BacklightRequirement {
public:
    explicit Requirement(Inhibition* inhibition) : m_inhibition(inhibition) {}
    ~Requirement() override {
        if (m_inhibition) {
            m_inhibition->release();
        }
    }

private:
    // The inhibition deletes itself after an error, which turns this pointer null and makes the
    // destructor skip the release.
    QPointer<Inhibition> m_inhibition;
};

}  // namespace

std::unique_ptr<BacklightRequirement> ScreenSaverBacklight::request(const std::string& reason) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        throw faults::COMFault(faults::kGenericFailure, "D-Bus",
                               bus.lastError().message().toStdString());
    }
    return std::make_unique<Requirement>(new Inhibition(bus, QString::fromStdString(reason)));
}

}  // namespace bravik::device
