// alarm_command.cpp - "bravikctl alarm add": the console's New Alarm from the command line.
#include "ctl/alarm_command.h"

#include <charconv>
#include <ostream>
#include <string_view>

#include "ctl/command_options.h"
#include "ctl/console_strings.h"
#include "ctl/schedule_arguments.h"
#include "ctl/service_start.h"
#include "ctl/task_changes.h"
#include "editing/task_commit.h"
#include "platform/user_folders.h"
#include "resources/bravikmc_ids.h"

namespace bravik::ctl {
namespace {

using editing::RingType;
using namespace resources::ids::bravikmc;

constexpr std::string_view kUsage =
    R"(Usage: bravikctl alarm add NAME --message TEXT --schedule 'ATTRIBUTES' [--schedule ...]
                            [--ring silent|vibrate|ring|ring-vibrate] [--vibrate-first SECONDS]
                            [--sound FILE] [--volume PERCENT] [--no-snooze]

Writes the new alarm NAME.task as the console's alarm editor writes one: the reminder as its
program with its command line, the message, the schedules, and the ring settings. It starts from
the Default Alarm (the console's template) when there is one, else from the console's default: the
device's clock sound, or vibration, or silence. The options replace what they name. Then the
scheduler is started, as the console starts it, so that it registers the next wake-up at once.

NAME         refused as the console refuses it: empty, holding '/' or a NUL, or the name of a
             task or alarm already there (letter case aside); spaces around it are dropped.
TEXT         the alarm's message, shown when it rings; spaces around it are dropped.
ATTRIBUTES   a schedule as 'bravikctl next --schedule' takes it, for example
             'minutes=30 hours=6 daysOfWeek=1-5'; give --schedule once for each schedule.
--ring       silent: the message only; vibrate: vibration only; ring: the sound;
             ring-vibrate: the sound and vibration together.
--vibrate-first SECONDS
             vibrate first, then ring: SECONDS is 3, 5, 10, 30 or 60. Not with --ring.
FILE         the sound to play; the ring types that play one need it.
PERCENT      the sound's volume: 10, 20, ... 100, or 0 for a volume that rises.
--no-snooze  the alarm offers no Snooze.

Exit status: 0 on success; 1 when the store, the tasks folder or a file fails, or the scheduler
cannot be started (the alarm stays written); 2 for bad arguments, an invalid schedule, a refused
name, or a ring type that plays a sound without one.
)";

// After each name come two flags: whether the option takes a value and whether it may be repeated.
// Only --schedule may be repeated, and only --no-snooze stands alone.
constexpr OptionSpec kAddOptions[] = {
    {"--message", true, false},       {"--schedule", true, true}, {"--ring", true, false},
    {"--vibrate-first", true, false}, {"--sound", true, false},   {"--volume", true, false},
    {"--no-snooze", false, false},
};

// The reminder's option that hides Snooze.
constexpr std::string_view kNoSnoozeOption = "-ns";

// Read in both directions, by ringTypeOf from word to type and by ringTypeText from type to word,
// so a word or a type should appear only once.
constexpr struct {
    std::string_view word;
    RingType type;
} kRingWords[] = {
    {"silent", RingType::Silent},
    {"vibrate", RingType::Vibrate},
    {"ring", RingType::Ring},
    {"ring-vibrate", RingType::RingAndVibrate},
};

// Each duration is a ring type of its own, so other numbers of seconds cannot be expressed. The
// error text in vibrateFirstType and the usage text repeat these numbers and must change with the
// table.
constexpr struct {
    unsigned seconds;
    RingType type;
} kVibrateFirst[] = {
    {3, RingType::Vibrate3Seconds},   {5, RingType::Vibrate5Seconds},
    {10, RingType::Vibrate10Seconds}, {30, RingType::Vibrate30Seconds},
    {60, RingType::Vibrate1Minute},
};

std::optional<unsigned> wholeNumber(const std::string& text) {
    unsigned number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character that is not a digit and still reports success, so
    // 30s would pass as 30 without the test of the end. A sign or a leading space is refused as
    // well, and a number too large for unsigned comes back as an error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

RingType ringTypeOf(const std::string& word) {
    for (const auto& ring : kRingWords) {
        if (ring.word == word) {
            return ring.type;
        }
    }
    throw BadArguments("bad ring type '" + word + "': give silent, vibrate, ring or ring-vibrate");
}

RingType vibrateFirstType(const std::string& text) {
    // Text that is not a number gives an empty optional, which equals no entry, so it ends in the
    // same error as an unlisted number.
    const auto seconds = wholeNumber(text);
    for (const auto& entry : kVibrateFirst) {
        if (seconds == entry.seconds) {
            return entry.type;
        }
    }
    throw BadArguments("bad --vibrate-first '" + text + "': give 3, 5, 10, 30 or 60");
}

int volumeIndexOf(const std::string& text) {
    const auto percent = wholeNumber(text);
    // 0 passes, because it divides by 10 and stands for the rising volume; 55 and 110 are refused.
    if (!percent || *percent > 100 || *percent % 10 != 0) {
        throw BadArguments("bad volume '" + text +
                           "': give 10, 20, ... 100, or 0 for a volume that rises");
    }
    return editing::volumeIndex(*percent);
}

// Applies the ring options to the settings the alarm starts from.
void applyRingOptions(const ParsedOptions& options, editing::AlarmSettings& alarm,
                      const resources::ResourceModule& strings) {
    // A null pointer means that the option was not given. What is not named keeps the value the
    // alarm started with, from the template or the console's default.
    const std::string* ring = options.value("--ring");
    const std::string* vibrateFirst = options.value("--vibrate-first");
    if (ring && vibrateFirst) {
        throw BadArguments("give --ring or --vibrate-first, not both");
    }
    if (ring) {
        alarm.ringType = ringTypeOf(*ring);
    } else if (vibrateFirst) {
        alarm.ringType = vibrateFirstType(*vibrateFirst);
    }
    if (const std::string* sound = options.value("--sound")) {
        alarm.soundPath = editing::trimSpaces(*sound);
    }
    if (const std::string* volume = options.value("--volume")) {
        alarm.volumeIndex = volumeIndexOf(*volume);
    }
    // Checked after all options are applied, because the ring type and the sound may both come
    // from the starting settings. With --volume 50 and no --ring, a template that rings is
    // accepted, while a silent one is refused here.
    if (!editing::playsSound(alarm.ringType)) {
        // The editor keeps them but does not write them; given here, they would be lost unseen.
        if (options.has("--sound") || options.has("--volume")) {
            throw BadArguments(
                "--sound and --volume need a ring type that plays a sound (ring, "
                "ring-vibrate or --vibrate-first)");
        }
    } else if (alarm.soundPath.empty()) {
        // Reached when the type plays a sound but neither --sound nor the starting settings name a
        // file, or when --sound holds nothing but spaces. The text is the console's own.
        throw Refusal(strings.string(kNoSound));
    }
}

// The arguments, the name and the ring settings are all checked before writeNewTask, so a refused
// command leaves no alarm file behind.
int addAlarm(const ParsedOptions& options, Session& session) {
    if (options.words.size() != 1) {
        throw BadArguments("add takes one NAME");
    }
    // Trimmed once here, so that the check for an existing name and the file written use the same
    // text.
    const std::string name = editing::trimSpaces(options.words.front());
    const std::string* message = options.value("--message");
    if (!message) {
        throw BadArguments("add needs --message");
    }
    const auto strings = openConsoleStrings(session.settings());
    const taskdoc::Task::Schedules schedules =
        schedulesFromArguments(options.values("--schedule"), *strings);
    taskdoc::TaskStore store(session.settings());
    checkNewTaskName(store, name, *strings, kAlarmExists);

    taskdoc::TaskDocument document = editing::newAlarmDocument(store, session.settings(), *strings,
                                                               platform::systemSoundsFolder());
    // The reminder is read into settings, changed there and rebuilt as a whole, which carries over
    // the starting settings that no option names.
    editing::AlarmSettings alarm = editing::readAlarmSettings(document.reminder());
    alarm.message = *message;
    applyRingOptions(options, alarm, *strings);
    document.replaceReminder(editing::buildReminder(alarm));
    document.replaceSchedules(schedules);
    if (options.has("--no-snooze")) {
        // The option goes in front of whatever the command line already holds: an empty one
        // becomes -ns, with no trailing space, and any other text follows after one space.
        const std::string commandLine = document.commandLine();
        document.setCommandLine(std::string(kNoSnoozeOption) +
                                (commandLine.empty() ? "" : " " + commandLine));
    }
    writeNewTask(store, name, taskdoc::TaskState::Enabled, document);
    // From here on the alarm exists on disk; the remaining steps warn or start things and do not
    // take it back.
    warnIfNoTimeAhead(session, "alarm add", name, document.task());
    ensureServiceAfterChange(session, "alarm add");
    // The result of starting the scheduler becomes the command's exit status.
    return startSchedulerAfterChange(session, "alarm add", *strings);
}

}  // namespace

// The reverse of ringTypeOf and vibrateFirstType: a type from the first table gives its word, one
// from the second gives text such as vibrate-first 30. A type in neither table gives unknown
// instead of an error.
std::string ringTypeText(RingType type) {
    for (const auto& ring : kRingWords) {
        if (ring.type == type) {
            return std::string(ring.word);
        }
    }
    for (const auto& entry : kVibrateFirst) {
        if (entry.type == type) {
            return "vibrate-first " + std::to_string(entry.seconds);
        }
    }
    return "unknown";
}

int runAlarmCommand(std::span<const std::string> args, Session& session) {
    // Help is answered before anything else, so it needs neither a valid subcommand nor the
    // settings.
    if (isHelpRequest(args)) {
        session.out() << kUsage;
        return kExitSuccess;
    }
    const std::string subcommand = args.empty() ? std::string() : args.front();
    // Parsing and adding both run inside the function passed here, so whatever they throw passes
    // through runReporting. The label is alarm alone when no subcommand was given, else for
    // example alarm add.
    return runReporting(
        session, "alarm" + (subcommand.empty() ? "" : " " + subcommand), "alarm", [&]() -> int {
            if (subcommand != "add") {
                throw BadArguments(subcommand.empty() ? "give add"
                                                      : "unknown subcommand '" + subcommand + "'");
            }
            // The subcommand was add, so args holds at least one element and dropping the first is
            // valid.
            return addAlarm(parseOptions(args.subspan(1), kAddOptions), session);
        });
}

}  // namespace bravik::ctl
