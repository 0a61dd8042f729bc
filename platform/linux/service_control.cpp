// service_control.cpp - the notification service started through the user's systemd manager or
// as a daemon, looked at through its pid file and /proc, and stopped with SIGTERM.
#include "platform/service_control.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/faults.h"
#include "common/file_descriptor.h"
#include "platform/detached_process.h"
#include "platform/notification_socket.h"
#include "platform/user_folders.h"

namespace bravik::platform {
namespace {

using namespace std::chrono_literals;

// How long a service that was started, or asked to stop, may take to listen or to go.
constexpr std::chrono::seconds kPatience{3};
// capabilities(7): CAP_WAKE_ALARM is capability 35.
constexpr int kWakeAlarmCapability = 35;

std::string systemctlPath() {
    const char* configured = std::getenv("BRAVIK_SYSTEMCTL");
    return configured && *configured ? configured : "/usr/bin/systemctl";
}

// Waits for the child and returns its exit status; -1 when a signal ended it.
int exitStatusOf(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            throw faults::W32Fault::lastError();
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

template <typename Condition>
bool within(std::chrono::milliseconds patience, Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A systemd user manager listens on its private socket in the user's runtime folder.
bool userManagerRuns() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime &&
           access((std::string(runtime) + "/systemd/private").c_str(), F_OK) == 0;
}

// Has the user manager start the unit; false when it cannot (no such unit, no systemctl).
bool startUnit() {
    const std::string program = systemctlPath();
    const std::string args[] = {program, "--user", "--quiet", "start", std::string(kServiceUnit)};
    return outputOf(program, args).has_value();
}

// Started without --foreground, the service forks its daemon and exits once the daemon listens
// (or another service turned out to run), so waiting for it is waiting for that.
void startDaemon(const std::string& program) {
    const std::string args[] = {program};
    if (exitStatusOf(startDetached(program, args, ErrorOutput::Inherit)) != 0) {
        throw faults::Fault(program + " did not start");
    }
}

std::string contents(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The effective capabilities of the process (proc(5): "CapEff:" in its status, in hex).
bool holdsCapability(pid_t pid, int capability) {
    std::istringstream status(contents("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("CapEff:")) {
            const unsigned long long effective = std::stoull(line.substr(7), nullptr, 16);
            return (effective >> capability & 1) != 0;
        }
    }
    return false;
}

}  // namespace

std::string serviceProgramPath() {
    if (const char* configured = std::getenv("BRAVIK_NOTIFYD"); configured && *configured) {
        return configured;
    }
    return std::filesystem::path(modulePath()).parent_path() / "bravik-notifyd";
}

ServiceStart ensureServiceRunning() {
    if (isNotificationServiceListening()) {
        return ServiceStart::AlreadyRunning;
    }
    const std::string lockPath = runtimeFolder() + "/notifyd-start.lock";
    files::FileDescriptor lock(
        open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.get() < 0) {
        throw faults::W32Fault::lastError();
    }
    // Blocks while another caller starts the service; it then listens, and this caller is done.
    while (flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            throw faults::W32Fault::lastError();
        }
    }
    if (isNotificationServiceListening()) {
        return ServiceStart::AlreadyRunning;
    }
    const std::string program = serviceProgramPath();
    if (!userManagerRuns() || !startUnit()) {
        startDaemon(program);
    }
    // The launcher also succeeds when it finds another service holding the instance lock (one
    // that the service manager started a moment ago, say); that one binds its socket right
    // after taking the lock.
    if (!within(kPatience, isNotificationServiceListening)) {
        throw faults::Fault(program + " runs but does not listen on " + notificationSocketPath());
    }
    return ServiceStart::Started;
}

std::optional<ServiceStatus> serviceStatus() {
    if (!isNotificationServiceListening()) {
        return std::nullopt;
    }
    const std::string pidFile = runtimeFolder() + "/notifyd.pid";
    ServiceStatus status;
    try {
        status.pid = static_cast<pid_t>(std::stol(contents(pidFile)));
    } catch (const std::exception&) {
        return std::nullopt;  // between binding its socket and writing the file
    }
    struct stat file {};
    if (stat(pidFile.c_str(), &file) == 0) {
        status.since = file.st_mtime;
    }
    status.wakesMachine = holdsCapability(status.pid, kWakeAlarmCapability);
    return status;
}

bool stopService() {
    const std::optional<ServiceStatus> status = serviceStatus();
    if (!status) {
        return false;
    }
    if (kill(status->pid, SIGTERM) != 0 && errno != ESRCH) {
        throw faults::W32Fault::lastError();
    }
    if (!within(kPatience, [] { return !isNotificationServiceListening(); })) {
        throw faults::Fault("the notification service (process " + std::to_string(status->pid) +
                            ") is still running");
    }
    return true;
}

std::vector<std::string> userManagerEnvironment(std::span<const std::string_view> names) {
    if (!std::getenv("MANAGERPID")) {
        return {};
    }
    // systemctl prints the manager's environment, one NAME=value a line.
    const std::string program = systemctlPath();
    const std::string args[] = {program, "--user", "show-environment"};
    const std::optional<std::string> text = outputOf(program, args);
    if (!text) {
        return {};
    }
    std::vector<std::string> found;
    for (const std::string_view name : names) {
        std::string entry(name);
        std::istringstream lines(*text);
        for (std::string line; std::getline(lines, line);) {
            if (line.size() > name.size() && line.starts_with(name) && line[name.size()] == '=') {
                entry = line;
            }
        }
        found.push_back(std::move(entry));
    }
    return found;
}

}  // namespace bravik::platform
