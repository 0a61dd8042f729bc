// single_instance.h - one console at a time: a later start brings the running console to the
// front and ends, through a lock and a local socket in the runtime folder.
#pragma once

#include <QObject>
#include <functional>
#include <optional>

#include "platform/instance_lock.h"

class QLocalServer;

namespace bravik::console {

// The protocol:
//   1. Every start takes the start-up lock "bravikmc.lock", waiting while another console holds
//      it: one that is starting holds it until its main window exists.
//   2. It connects to "bravikmc.sock". A running console answers "activate" by raising its window
//      and the dialog on top; the new start then ends.
//   3. When nobody answers (no console, or one that is closing and has stopped listening), the
//      start becomes the console: it listens, creates its window and releases the lock.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kLockName = "bravikmc.lock";
    static constexpr const char* kSocketName = "bravikmc.sock";

    // Takes the start-up lock, waiting for it. Throws faults::W32Fault when it cannot.
    SingleInstance();
    ~SingleInstance() override;

    // Asks a running console to come to the front; true when one did.
    bool activateRunning();
    // Becomes the running console: every "activate" received calls onActivate. Throws
    // faults::Fault with the server's error when the socket cannot be bound.
    void listen(std::function<void()> onActivate);
    // The main window exists: the next start may go on.
    void releaseStartupLock() { m_lock.reset(); }
    // The console is closing: later starts become the console.
    void stopListening();

    // runtimeFolder() + "/" + kSocketName.
    static QString socketPath();

private:
    std::optional<platform::InstanceLock> m_lock;
    QLocalServer* m_server = nullptr;
    std::function<void()> m_onActivate;
};

}  // namespace bravik::console
