// service_control.h - starting, looking at and stopping the user's notification service.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bravik::platform {

// The service's systemd user unit.
inline constexpr std::string_view kServiceUnit = "bravik-notifyd.service";

// What ensureServiceRunning did.
enum class ServiceStart {
    AlreadyRunning,
    Started,
};

// Starts the notification service when none is listening on its socket, and returns once one
// listens. Racing callers start one service: the check and the start are made under an
// exclusive lock (runtimeFolder() + "/notifyd-start.lock").
//
// Where a systemd user manager runs, its unit (kServiceUnit) is started, so that the manager
// supervises the service; where none runs or the manager cannot start the unit (it is not
// installed), the program is started detached, in its own session, with the caller's
// environment (so the programs it starts see the caller's display and session bus).
//
// The program is serviceProgramPath(). Throws W32Fault when it cannot be started (ENOENT when
// it does not exist), and a Fault naming it when it started but gave up before listening, or
// when a service holds the instance lock but does not listen within a few seconds.
ServiceStart ensureServiceRunning();

// The bravik-notifyd program: the environment variable BRAVIK_NOTIFYD when it is set (tests and
// development trees), else the file bravik-notifyd in the folder of the running program
// (modulePath()), where the programs are installed side by side.
std::string serviceProgramPath();

// The service that listens on its socket.
struct ServiceStatus {
    pid_t pid = 0;
    // When it started listening (when it wrote its process id).
    std::time_t since = 0;
    // Whether its timer can wake the machine from suspend: the process holds CAP_WAKE_ALARM.
    bool wakesMachine = false;
};

// The running service, or nothing when none listens.
std::optional<ServiceStatus> serviceStatus();

// Ends the running service (SIGTERM, which a service manager does not restart) and waits until
// it no longer listens. False when none was listening; throws Fault when it still listens after
// a few seconds.
bool stopService();

// The variables of names as the systemd user manager holds them now (desktops import their
// display's into it at login), as "NAME=value"; a name it does not hold comes as "NAME" alone.
// Empty when no user manager started this process (MANAGERPID is not set) or it cannot be
// asked. BRAVIK_SYSTEMCTL names the systemctl program to ask, for tests.
std::vector<std::string> userManagerEnvironment(std::span<const std::string_view> names);

}  // namespace bravik::platform
