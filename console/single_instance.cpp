// single_instance.cpp - the start-up lock and the activation socket of the console.
#include "console/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>

#include "common/faults.h"
#include "platform/user_folders.h"
#include "ui/guarded.h"
#include "ui/text_conversion.h"

namespace bravik::console {

namespace {

constexpr char kActivate[] = "activate\n";
constexpr char kDone[] = "ok\n";
// How long a start waits for the running console's answer; a console that is busy in a modal
// loop still answers, since its dialogs run the event loop.
constexpr int kAnswerMilliseconds = 5000;

}  // namespace

SingleInstance::SingleInstance() : m_lock(platform::InstanceLock::acquire(kLockName)) {}

SingleInstance::~SingleInstance() {
    stopListening();
}

QString SingleInstance::socketPath() {
    return ui::toQString(platform::runtimeFolder() + "/" + kSocketName);
}

bool SingleInstance::activateRunning() {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(kAnswerMilliseconds)) {
        return false;
    }
    socket.write(kActivate);
    if (!socket.waitForBytesWritten(kAnswerMilliseconds)) {
        return false;
    }
    // The answer says the window was raised; a console that went away meanwhile says nothing,
    // and this start becomes the console.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kAnswerMilliseconds)) {
            return false;
        }
    }
    return socket.readLine() == kDone;
}

void SingleInstance::listen(std::function<void()> onActivate) {
    m_onActivate = std::move(onActivate);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The holder of the start-up lock owns the name: a socket file left there belongs to a console
    // that ended without removing it.
    QLocalServer::removeServer(socketPath());
    if (!m_server->listen(socketPath())) {
        throw faults::Fault(ui::fromQString(m_server->errorString()));
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, client, [this, client] {
                while (client->canReadLine()) {
                    if (client->readLine() == kActivate) {
                        ui::beepOnFailure([this] {
                            if (m_onActivate) {
                                m_onActivate();
                            }
                        });
                        client->write(kDone);
                        client->flush();
                    }
                }
            });
        }
    });
}

void SingleInstance::stopListening() {
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
}

}  // namespace bravik::console
