// command_options.h - the options and words after a bravikctl command's name.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bravik::ctl {

struct OptionSpec {
    std::string_view name;  // "--program"
    bool takesValue = false;
    bool repeats = false;
};

// What parseOptions found: the words that are no options, in order, and each option given with
// its values (none for a switch).
struct ParsedOptions {
    std::vector<std::string> words;
    std::map<std::string, std::vector<std::string>, std::less<>> options;

    bool has(std::string_view name) const { return options.contains(name); }
    // The option's only value, or nullptr when it was not given.
    const std::string* value(std::string_view name) const;
    // Every value of a repeated option, in order.
    std::vector<std::string> values(std::string_view name) const;
};

// Options may stand anywhere among the words; "--" ends them, and "-" is a word. Throws
// BadArguments for an option that is not in specs, one without its value, and one given twice
// that does not repeat.
ParsedOptions parseOptions(std::span<const std::string> args, std::span<const OptionSpec> specs);

// True when args ask for the command's help: "--help" or "-h" first.
bool isHelpRequest(std::span<const std::string> args);

}  // namespace bravik::ctl
