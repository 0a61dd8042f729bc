// mock_logind.h - a system bus of the test's own with python3-dbusmock's logind on it, and what
// its inhibitors are.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/eventually.h"

extern char** environ;

namespace bravik::device {

// One inhibitor as logind lists it.
struct ListedInhibitor {
    std::string what;
    std::string who;
    std::string why;
    std::string mode;
    bool operator==(const ListedInhibitor&) const = default;
};

// A dbus-daemon with a configuration of its own in folder, and the mock on it. The bus's address
// is for DBUS_SYSTEM_BUS_ADDRESS; nothing else of the machine is touched.
class MockLogind {
public:
    explicit MockLogind(const std::string& folder) : m_folder(folder) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\""
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>system</type><listen>unix:path="
            << socketPath()
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow user=\"*\"/><allow own=\"*\"/><allow send_destination=\"*\"/>"
               "<allow receive_sender=\"*\"/></policy></busconfig>\n";
        m_bus = start({"/usr/bin/dbus-daemon", "--nofork", "--config-file=" + folder + "/bus.conf"},
                      folder + "/bus.log");
    }
    ~MockLogind() {
        QDBusConnection::disconnectFromBus(connectionName());
        if (m_savedAddress) {
            setenv("DBUS_SYSTEM_BUS_ADDRESS", m_savedAddress->c_str(), 1);
        } else {
            unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        }
        for (const pid_t pid : {m_mock, m_bus}) {
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
    }
    MockLogind(const MockLogind&) = delete;
    MockLogind& operator=(const MockLogind&) = delete;

    std::string address() const { return "unix:path=" + socketPath(); }

    // A connection to this bus. Qt keeps connections by name for the whole process, so the name
    // is the address: a later test's bus is not mistaken for this one's, which is gone by then.
    QDBusConnection connection() const {
        return QDBusConnection::connectToBus(QString::fromStdString(address()), connectionName());
    }

    // Starts the mock once the bus listens; why not when it cannot run here.
    std::optional<std::string> startMock() {
        using namespace std::chrono_literals;
        if (!std::filesystem::exists("/usr/lib/python3/dist-packages/dbusmock")) {
            return "python3-dbusmock is not installed";
        }
        if (!testsupport::eventually([&] { return std::filesystem::exists(socketPath()); }, 10s)) {
            return "dbus-daemon did not start: " + readLog("bus.log");
        }
        if (const char* saved = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) {
            m_savedAddress = saved;
        }
        // The mock, and every program the test starts after it, find the bus here.
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address().c_str(), 1);
        m_mock = start({"/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "logind"},
                       m_folder + "/mock.log");
        if (!testsupport::eventually([&] { return inhibitors().has_value(); }, 20s)) {
            return "the logind mock did not start: " + readLog("mock.log");
        }
        return std::nullopt;
    }

    // The inhibitors that logind holds now; none when it cannot be asked.
    std::optional<std::vector<ListedInhibitor>> inhibitors() const {
        const QDBusConnection bus = connection();
        const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors")));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
            return std::nullopt;
        }
        std::vector<ListedInhibitor> listed;
        const auto argument = reply.arguments().front().value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            QString what, who, why, mode;
            uint uid = 0, pid = 0;
            argument.beginStructure();
            argument >> what >> who >> why >> mode >> uid >> pid;
            argument.endStructure();
            listed.push_back(
                {what.toStdString(), who.toStdString(), why.toStdString(), mode.toStdString()});
        }
        argument.endArray();
        return listed;
    }

    // The inhibitors as text, for a failing test's message.
    std::string listing() const {
        const auto listed = inhibitors();
        if (!listed) {
            return "logind does not answer";
        }
        std::string text = std::to_string(listed->size()) + " inhibitor(s)";
        for (const auto& inhibitor : *listed) {
            text += "; " + inhibitor.what + ", " + inhibitor.who + ", \"" + inhibitor.why + "\", " +
                    inhibitor.mode;
        }
        return text;
    }

private:
    std::string socketPath() const { return m_folder + "/system_bus_socket"; }
    QString connectionName() const { return QString::fromStdString("bravik-mock " + address()); }

    std::string readLog(const std::string& name) const {
        std::ifstream in(m_folder + "/" + name);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    static pid_t start(const std::vector<std::string>& command, const std::string& log) {
        std::vector<char*> argv;
        for (const auto& word : command) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    std::string m_folder;
    pid_t m_bus = -1;
    pid_t m_mock = -1;
    std::optional<std::string> m_savedAddress;
};

}  // namespace bravik::device
