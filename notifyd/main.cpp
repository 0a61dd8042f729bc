// main.cpp - bravik-notifyd: the notification service; starts as a daemon unless told to stay in
// the foreground.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/faults.h"
#include "notifyd/notification_service.h"
#include "platform/notification_client.h"
#include "platform/notification_socket.h"

namespace bravik::notifyd {
namespace {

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

Environment: BRAVIK_LOCALTIME_PATH names the time-zone file to watch in place of
/etc/localtime (for tests; the zone itself is still the C library's).
)";

// What the daemon tells the process that started it.
constexpr char kListening = 'r';
constexpr char kAlreadyRunning = 'a';

void report(int readyFd, char state) {
    if (readyFd < 0) {
        return;
    }
    // The process that shows the daemon's messages is about to end.
    // FIXME: a detached service's messages are dropped; the user's journal could keep them.
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close(null);
    }
    while (write(readyFd, &state, 1) < 0 && errno == EINTR) {
    }
    close(readyFd);
}

std::string localtimePath() {
    const char* configured = std::getenv("BRAVIK_LOCALTIME_PATH");
    return configured && *configured ? configured : "/etc/localtime";
}

// Runs the service; readyFd (or -1 in the foreground) learns when it listens.
int serve(int readyFd) {
    auto socket = platform::NotificationSocket::tryBind();
    if (!socket) {
        std::fputs("bravik-notifyd: another service is running\n", stderr);
        report(readyFd, kAlreadyRunning);
        return 0;
    }
    // Makes the database and its folder when they are missing.
    const std::string databasePath = platform::NotificationClient().path();
    NotificationService service(std::move(socket), {databasePath, localtimePath()});
    report(readyFd, kListening);
    return service.run();
}

// Forks the daemon and waits until it listens or fails.
int daemonize() {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        throw faults::W32Fault::lastError();
    }
    const pid_t pid = fork();
    if (pid < 0) {
        throw faults::W32Fault::lastError();
    }
    if (pid == 0) {
        close(ready[0]);
        setsid();
        // The service must not keep the folder it was started in from being unmounted.
        if (chdir("/") != 0) {
            return 1;
        }
        return serve(ready[1]);
    }
    close(ready[1]);
    char state = 0;
    ssize_t size;
    while ((size = read(ready[0], &state, 1)) < 0 && errno == EINTR) {
    }
    if (size == 1 && (state == kListening || state == kAlreadyRunning)) {
        return 0;
    }
    // The daemon ended before it listened; it said why on standard error.
    waitpid(pid, nullptr, 0);
    return 1;
}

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
    return foreground ? serve(-1) : daemonize();
}

}  // namespace
}  // namespace bravik::notifyd

int main(int argc, char** argv) {
    using namespace bravik;
    try {
        return notifyd::run(argc, argv);
    } catch (...) {
        std::fprintf(
            stderr, "bravik-notifyd: %s\n",
            faults::currentExceptionText(faults::TextRule::AnyException, "unexpected error")
                .c_str());
    }
    return 1;
}
