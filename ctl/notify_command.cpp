// notify_command.cpp - "bravikctl notify": lists, adds and clears notification entries, starts
// the service and announces a clock change to it.
#include "ctl/notify_command.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string_view>

#include "common/faults.h"
#include "ctl/command.h"
#include "ctl/service_start.h"
#include "platform/notification_client.h"
#include "platform/notification_socket.h"
#include "platform/service_control.h"
#include "platform/wall_clock.h"

namespace bravik::ctl {
namespace {

// Carries out one notify command: the first word picks a branch, which checks the number of words,
// then their values, and only then calls the notification client or the service. Errors travel as
// exceptions to the entry function, which turns arguments that cannot be taken into exit code 2,
// and failures and faults into 1. A branch that ends normally has therefore succeeded, and all of
// them share one return.
constexpr std::string_view kUsage = R"(Usage: bravikctl notify list
       bravikctl notify add-time YYYY-MM-DDTHH:MM:SS PROGRAM [COMMAND LINE]
       bravikctl notify add-event 1 PROGRAM [COMMAND LINE]
       bravikctl notify clear HANDLE
       bravikctl notify start
       bravikctl notify status
       bravikctl notify stop
       bravikctl notify clock-changed

Lists and changes the notification entries, which the notification service (bravik-notifyd)
uses to start programs. Only 'start' starts the service; the other commands work on the
entries while it is not running, and a running service sees their changes at once. Adding,
changing or enabling a task or alarm ('bravikctl task add', 'alarm add', ...) starts the service
as 'start' does.

list           prints one line per entry, tab-separated: the handle, 'time' or 'event:N', when
               the entry fires as the local time and its offset from UTC,
               YYYY-MM-DDTHH:MM:SS+HH:MM ('-' for an event entry), the program and the command
               line (an empty field when there is none). Time entries come first, by when they
               fire and then handle; event entries follow, by handle.
add-time       adds an entry that starts PROGRAM once at the local time given, and prints its
               handle. A time the clock skips when it goes forward means the end of the gap;
               a time it reads twice when it goes back means the first of the two that is not
               already past.
add-event      adds an entry that starts PROGRAM every time event 1 happens (the wall clock
               jumped or the time zone changed), and prints its handle.
               COMMAND LINE is one argument, stored as it stands (never read as options of
               bravikctl); the service splits it into the program's arguments: white space
               separates them, and a double-quoted section is part of one.
clear          removes the entry with the handle.
start          starts the service when none is running: through the systemd user manager
               where one runs (so that it supervises the service), else as a daemon. Prints
               a line when it started one.
status         prints whether the service runs and, when it does, its process id, since when,
               whether its timer can wake the machine from suspend (the capability
               cap_wake_alarm on bravik-notifyd), and the next time entry.
stop           stops the running service; says so when none runs.
clock-changed  makes the running service act as on a jump of the wall clock.

Exit status: 0 on success, also for status and stop when no service runs; 1 when the store or
the service fails, no entry has the handle, or no service runs for clock-changed; 2 for bad
arguments.
)";

// Arguments the command cannot take; reported with exit code 2.
class BadArguments : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure that is not a fault of the store: reported with exit code 1.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// The counts include the command word itself: 3 to 4 for add-time means the time, the program and
// perhaps a command line. The message uses args[0], so args must not be empty.
void expectCount(std::span<const std::string> args, std::size_t least, std::size_t most) {
    if (args.size() < least || args.size() > most) {
        throw BadArguments("wrong number of arguments for " + quoted(args[0]));
    }
}

// Accepts a decimal number from 1 up that fills the whole text. "12x" stops before its end, "+12"
// and " 12" do not parse, a number too large for 64 bits sets the error, and "0" and "-3" parse
// but are below 1.
std::int64_t parseHandle(std::string_view text) {
    std::int64_t handle = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), handle);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || handle < 1) {
        throw BadArguments("bad handle " + quoted(text) + ": give a handle that 'list' shows");
    }
    return handle;
}

// Refuses only text that does not read as a local time; whether the time is already past is not
// checked here.
platform::LocalDateTime parseStart(std::string_view text) {
    const auto start = platform::parseLocalDateTime(text);
    if (!start) {
        throw BadArguments("bad start time " + quoted(text) +
                           ": give a local time as YYYY-MM-DDTHH:MM:SS, such as "
                           "2009-03-02T07:30:00");
    }
    return *start;
}

// The caller must have checked the number of words first, since args[at] is read without a test.
// The view returned refers to the string in args.
std::string_view program(std::span<const std::string> args, std::size_t at) {
    if (args[at].empty()) {
        throw BadArguments("empty program");
    }
    return args[at];
}

// A missing command line and one given as an empty string both come out as an empty view, so they
// are treated alike.
std::string_view commandLine(std::span<const std::string> args, std::size_t at) {
    return args.size() > at ? std::string_view(args[at]) : std::string_view();
}

// The local time at which the entry fires, with the offset from UTC then: the offset tells
// apart the two instances of a repeated hour.
std::string firingText(const platform::NotificationEntry& entry) {
    const std::time_t instant = platform::firingInstant(entry);
    const long offset = platform::utcOffsetAt(instant);
    // The sign is taken off before dividing and printed on its own. An offset of -12600 seconds
    // gives 210 minutes and so "-03:30"; dividing the negative value would put a second minus sign
    // before the minutes, and an offset of -1800 would lose its sign in the hours.
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    char zone[32];
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return platform::formatLocalDateTime(platform::localDateTimeOf(instant)) + zone;
}

void printEntry(std::ostream& out, const platform::NotificationEntry& entry) {
    // Only a time entry has an instant to show, so firingText is called for no other. An event
    // entry shows "event:1", say, and "-" for the time. The tab before the command line is written
    // even when that is empty, which keeps the number of fields at five.
    const bool timed = entry.trigger == platform::TriggerType::Time;
    out << entry.handle << '\t' << (timed ? "time" : "event:" + std::to_string(entry.event)) << '\t'
        << (timed ? firingText(entry) : "-") << '\t' << entry.program << '\t' << entry.commandLine
        << '\n';
}

// Says in one line that no service runs, or prints the process, the wake-up ability and the next
// time entry. A service that is not running is an answer here and no failure.
void printStatus(std::ostream& out) {
    const std::optional<platform::ServiceStatus> status = platform::serviceStatus();
    if (!status) {
        out << "the notification service is not running\n";
        return;
    }
    out << "running: process " << status->pid << ", since "
        << platform::formatLocalDateTime(platform::localDateTimeOf(status->since)) << '\n'
        << (status->wakesMachine
                ? "its timer can wake the machine from suspend\n"
                : "its timer cannot wake the machine from suspend (bravik-notifyd lacks the "
                  "capability cap_wake_alarm): what comes due during a suspend starts at the "
                  "resume\n");
    // The first time entry is taken as the next to fire. This relies on list() returning time
    // entries by when they fire, the order that the usage text gives for the list command.
    for (const auto& entry : platform::NotificationClient().list()) {
        if (entry.trigger == platform::TriggerType::Time) {
            out << "next: " << firingText(entry) << ' ' << entry.program
                << (entry.commandLine.empty() ? "" : " " + entry.commandLine) << '\n';
            return;
        }
    }
    // Reached when there are no entries or only event entries.
    out << "next: none\n";
}

// Needs at least the command word in args, which the entry function makes sure of.
int run(std::span<const std::string> args, Session& session) {
    std::ostream& out = session.out();
    const std::string_view verb = args[0];
    if (verb == "list") {
        expectCount(args, 1, 1);
        for (const auto& entry : platform::NotificationClient().list()) {
            printEntry(out, entry);
        }
    } else if (verb == "add-time") {
        expectCount(args, 3, 4);
        // The time is parsed before the program is looked at, so with both wrong the time is
        // reported. The entry is added only after both have passed.
        const platform::LocalDateTime start = parseStart(args[1]);
        out << platform::NotificationClient().addTime(start, program(args, 2), commandLine(args, 3))
            << '\n';
    } else if (verb == "add-event") {
        expectCount(args, 3, 4);
        // The text is compared, not a parsed number, so "01" and "+1" are refused as well.
        if (args[1] != std::to_string(platform::kClockChangedEvent)) {
            throw BadArguments("bad event " + quoted(args[1]) +
                               ": the only event is 1, the clock change");
        }
        out << platform::NotificationClient().addEvent(platform::kClockChangedEvent,
                                                       program(args, 2), commandLine(args, 3))
            << '\n';
    } else if (verb == "clear") {
        expectCount(args, 2, 2);
        const std::int64_t handle = parseHandle(args[1]);
        // A well-formed handle that no entry has is a failure with exit code 1, while a malformed
        // one was already refused above with exit code 2.
        if (!platform::NotificationClient().clear(handle)) {
            throw Failure("no entry has the handle " + args[1]);
        }
    } else if (verb == "start") {
        expectCount(args, 1, 1);
        // Prints the line only when this call started the service; with one already running the
        // command succeeds silently.
        if (platform::ensureServiceRunning() == platform::ServiceStart::Started) {
            out << kStartedLine << '\n';
        }
    } else if (verb == "status") {
        expectCount(args, 1, 1);
        printStatus(out);
    } else if (verb == "stop") {
        expectCount(args, 1, 1);
        // Both outcomes succeed, since either way no service is left to stop.
        out << (platform::stopService() ? "stopped the notification service"
                                        : "the notification service is not running")
            << '\n';
    } else if (verb == "clock-changed") {
        expectCount(args, 1, 1);
        // Unlike stop, this fails when no service runs, because then nobody has received the
        // message.
        if (!platform::sendToNotificationService(platform::kClockChangedMessage)) {
            throw Failure("the notification service is not running");
        }
    } else {
        throw BadArguments("unknown command " + quoted(verb));
    }
    return kExitSuccess;
}

bool isHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

}  // namespace

int runNotifyCommand(std::span<const std::string> args, Session& session) {
    std::ostream& err = session.err();
    // Help is asked for in place of the command or right after it; later words belong to the
    // entry (a command line may well be "--help").
    if ((!args.empty() && isHelp(args[0])) || (args.size() == 2 && isHelp(args[1]))) {
        // For example, "clear --help" has two words and prints the help, while "add-event 1
        // PROGRAM --help" has four and stores "--help" as the command line.
        session.out() << kUsage;
        return kExitSuccess;
    }
    try {
        // Checked inside the try block so that the handler below reports it, and before run, which
        // reads args[0] without a test.
        if (args.empty()) {
            throw BadArguments(
                "missing command: give list, add-time, add-event, clear, start, status, stop or "
                "clock-changed");
        }
        return run(args, session);
    } catch (const BadArguments& error) {
        err << "bravikctl notify: " << error.what() << "\nTry 'bravikctl notify --help'.\n";
        return kExitBadArguments;
    } catch (const Failure& error) {
        err << "bravikctl notify: " << error.what() << '\n';
        return kExitFailure;
    } catch (const faults::Fault& fault) {
        // Exceptions of other kinds are not caught here and pass on to the caller.
        err << "bravikctl notify: " << faults::faultText(fault) << '\n';
        return kExitFailure;
    }
}

}  // namespace bravik::ctl
