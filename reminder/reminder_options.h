// reminder_options.h - the reminder's command line: the alarm's time text, its task document
// and the no-snooze flag.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bravik::reminder {

// The parsed arguments of a run. The grammar, over the arguments as the program received them
// (a "space" below is the boundary between two arguments):
//
//   line   = { option } [ path ]
//   option = "-" name [ value ]        name: up to '=', ':' or the end of the argument
//   value  = ( "=" | ":" ) text | space text     (t and time only)
//   path   = the first argument, or rest of one, that does not begin with '-', and every
//            argument after it, joined by single spaces
//
// Options: "t" and "time" take a value that is appended to the time text; "ns" sets the
// no-snooze flag; other names are ignored. A value in its own argument is taken unless that
// argument begins with '-' (then the value is empty). A value that begins with a double quote
// runs to the next double quote in its argument. Example, as the scheduler starts an alarm:
//
//   -t "7:00 AM" "/home/u/.local/share/Bravik Tasks/Alarm 1.task"
//
// gives the time text "7:00 AM" and that path.
struct ReminderOptions {
    std::string timeText;
    std::string taskPath;
    bool noSnooze = false;

    // Throws std::logic_error for a '-' that ends the line or a quoted value without its
    // closing quote ("emty option prefix"), and for '=' or ':' after an option that takes no
    // value (" option \"_\" is not taken value").
    static ReminderOptions parse(std::span<const std::string> arguments);

    friend bool operator==(const ReminderOptions&, const ReminderOptions&) = default;
};

// What a command line asks for instead of an alarm: a first argument that is exactly "--help"
// or "-h" asks for the usage, "--version" for the version; an argument before the path that
// begins with '-' but is none of the options above ("-t", "-time", "-ns", with their values) is
// a BadOption, which rings nothing either. An alarm's task path never begins with '-'.
enum class InfoRequest { None, Usage, Version, BadOption };
InfoRequest infoRequestOf(std::span<const std::string> arguments);

// The name of a task from its path: the part after the last '/', without its extension (the
// text from its last dot, when that dot is not the name's first character): "/x/Wake up.task"
// gives "Wake up", ".task" stays ".task".
std::string taskNameOf(std::string_view taskPath);

// What the alarm window is created with.
struct CreationParameters {
    std::optional<std::string> taskPath;
    bool noSnooze = false;

    friend bool operator==(const CreationParameters&, const CreationParameters&) = default;
};

// The start of a run: the window's title (empty when there is none to show: the caller shows
// the program's name then) and the creation parameters. Title: the time text, then, with a
// task path, a space and the task's name. A command line that does not parse gives an empty
// title and the default parameters: the alarm still rings, with the clock sound.
struct RunStart {
    std::string title;
    CreationParameters parameters;
};
RunStart prepareRun(std::span<const std::string> arguments);

}  // namespace bravik::reminder
