// main.cpp - bravik-notifyd: the notification service; starts as a daemon unless told to stay in
// the foreground.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/faults.h"
#include "notifyd/notification_service.h"
#include "platform/detached_process.h"
#include "platform/notification_client.h"
#include "platform/notification_socket.h"
#include "platform/user_folders.h"
#include "platform/wall_clock.h"

namespace bravik::notifyd {
namespace {

// Printed through data() as a C string, which works because the view covers a whole literal and a
// NUL follows it. A view cut from a longer text would print too much.
constexpr std::string_view kUsage = R"(Usage: bravik-notifyd [--foreground]

The notification service: starts the programs of the notification entries at their time, and
the clock-change entries whenever the wall clock jumps or the time zone changes. Entries are
kept in $XDG_DATA_HOME/bravik/notifications.db and changed with 'bravikctl notify'.

Without options the service detaches, and this process exits once the service listens (exit
status 0, also when a service was running already) or has failed (1).

  --foreground  stay attached and write messages to standard error (for service managers and
                tests)
  -h, --help    show this text
  --version     show the version

The time zone is read from the file TZ names (TZ=:/etc/localtime, TZ=Europe/Berlin), else
from /etc/localtime, and read again whenever that file changes.

Environment: BRAVIK_LOCALTIME_PATH names the time-zone file to watch in place of that one (for
tests; the zone itself is still the C library's); BRAVIK_SCHEDULER names the scheduler, started
when the database is found damaged and made anew (default: bravikm beside this program).
)";

// A variable that is set but empty counts as unset, so BRAVIK_SCHEDULER= still gives the fallback.
std::string fromEnvironment(const char* name, std::string fallback) {
    const char* configured = std::getenv(name);
    return configured && *configured ? configured : std::move(fallback);
}

std::string localtimePath() {
    std::string zoneFile = platform::timeZoneFilePath();
    return fromEnvironment("BRAVIK_LOCALTIME_PATH",
                           zoneFile.empty() ? "/etc/localtime" : std::move(zoneFile));
}

// The default replaces only the last part of this program's own path: /usr/bin/bravik-notifyd
// gives /usr/bin/bravikm, whatever the working directory.
std::string schedulerPath() {
    return fromEnvironment(
        "BRAVIK_SCHEDULER",
        std::filesystem::path(platform::modulePath()).replace_filename("bravikm").string());
}

// Runs the service; report learns when it listens.
int serve(platform::DaemonReport& report) {
    // Binding the socket comes first because it decides which process is the service. One that
    // finds it taken leaves before it touches the database, and with status 0, since a service is
    // there as the caller wanted.
    auto socket = platform::NotificationSocket::tryBind();
    if (!socket) {
        std::fputs("bravik-notifyd: another service is running\n", stderr);
        report.tell(platform::DaemonStart::AlreadyRunning);
        return 0;
    }
    // The service opens the database itself, so that it sees the damage that opening finds.
    const std::string databasePath = platform::NotificationClient::defaultPath();
    // The service takes over the socket. If its constructor throws, Listening is never reported
    // and the exception passes to the caller.
    NotificationService service(std::move(socket),
                                {databasePath, localtimePath(), schedulerPath()});
    // Must come before run(), which holds this thread for as long as the service works; a starting
    // process waiting for the report would otherwise not be released.
    report.tell(platform::DaemonStart::Listening);
    return service.run();
}

// Arguments are taken in order and the first that ends the run wins: "--help --bad" prints the
// help and returns 0, while "--bad --help" returns 2.
int run(int argc, char** argv) {
    bool foreground = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--foreground") {
            foreground = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage.data(), stdout);
            return 0;
        } else if (arg == "--version") {
            std::puts("bravik-notifyd (Bravik) " BRAVIK_VERSION);
            return 0;
        } else {
            std::fprintf(stderr, "bravik-notifyd: unknown option '%s'\n%s", argv[i], kUsage.data());
            return 2;
        }
    }
    if (foreground) {
        platform::DaemonReport nobody = platform::DaemonReport::foreground();
        return serve(nobody);
    }
    // Reached only after all arguments are read, so that help and option errors still appear in
    // the caller's terminal and with its exit status.
    return platform::runAsDaemon(serve);
}

}  // namespace
}  // namespace bravik::notifyd

int main(int argc, char** argv) {
    using namespace bravik;
    try {
        return notifyd::run(argc, argv);
    } catch (...) {
        // The text is taken from the exception being handled, so this call has to stay inside the
        // catch block.
        std::fprintf(
            stderr, "bravik-notifyd: %s\n",
            faults::currentExceptionText(faults::TextRule::AnyException, "unexpected error")
                .c_str());
    }
    return 1;
}
