// command_options.cpp - the options and words after a bravikctl command's name.
#include "ctl/command_options.h"

#include <algorithm>

#include "ctl/schedule_arguments.h"

namespace bravik::ctl {

// Sorts a command's arguments, in one pass from left to right, into plain words and options
// checked against the command's own table, then answers lookups on the result. parseOptions fills
// the map that the lookups read. An option that was not given reads as nullptr or an empty list,
// and so does a switch that was given, so only has() tells those two apart.
const std::string* ParsedOptions::value(std::string_view name) const {
    const auto found = options.find(name);
    return found == options.end() || found->second.empty() ? nullptr : &found->second.front();
}

std::vector<std::string> ParsedOptions::values(std::string_view name) const {
    const auto found = options.find(name);
    return found == options.end() ? std::vector<std::string>{} : found->second;
}

ParsedOptions parseOptions(std::span<const std::string> args, std::span<const OptionSpec> specs) {
    ParsedOptions parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (optionsEnded || !word.starts_with("-") || word == "-") {
            parsed.words.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        // The whole word must match, so "--program=x" does not find "--program".
        const auto spec = std::find_if(specs.begin(), specs.end(),
                                       [&](const OptionSpec& s) { return s.name == word; });
        if (spec == specs.end()) {
            throw BadArguments("unknown option '" + word + "'");
        }
        if (parsed.has(word) && !spec->repeats) {
            throw BadArguments(word + " is given twice");
        }
        // This creates the entry even for a switch, whose empty list is what has() and the check
        // for repeats go by.
        auto& values = parsed.options[word];
        if (spec->takesValue) {
            if (i + 1 >= args.size()) {
                throw BadArguments(word + " needs a value");
            }
            // The next word is taken whatever it looks like: in "--program --" the value is "--",
            // and options may still follow.
            values.push_back(args[++i]);
        }
    }
    return parsed;
}

bool isHelpRequest(std::span<const std::string> args) {
    return !args.empty() && (args[0] == "--help" || args[0] == "-h");
}

}  // namespace bravik::ctl
