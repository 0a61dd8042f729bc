// main.cpp - bravikctl: the command-line tool; picks the subcommand named by the first argument.
#include <exception>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/faults.h"
#include "ctl/command.h"
#include "ctl/reg_command.h"

namespace {

struct Subcommand {
    std::string_view name;
    std::string_view summary;
    ctl::Command run;
};

constexpr Subcommand kSubcommands[] = {
    {"reg", "list, read, write and delete values of the settings store", ctl::runRegCommand},
};

void printUsage(std::ostream& out) {
    out << "Usage: bravikctl COMMAND [ARGUMENTS...]\n"
           "       bravikctl COMMAND --help\n\n"
           "Commands:\n";
    for (const auto& command : kSubcommands) {
        out << "  " << command.name << std::string(10 - command.name.size(), ' ') << command.summary
            << '\n';
    }
    out << "\nExit status: 0 on success, 1 on failure, 2 for bad arguments.\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        printUsage(std::cerr);
        return ctl::kExitBadArguments;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printUsage(std::cout);
        return ctl::kExitSuccess;
    }
    for (const auto& command : kSubcommands) {
        if (args[0] == command.name) {
            // Subcommands catch their own faults; this is the last edge for anything else.
            try {
                return command.run(std::span(args).subspan(1), std::cout, std::cerr);
            } catch (const faults::Fault& fault) {
                std::cerr << "bravikctl: " << faults::faultText(fault) << '\n';
            } catch (const std::exception& error) {
                std::cerr << "bravikctl: " << error.what() << '\n';
            }
            return ctl::kExitFailure;
        }
    }
    std::cerr << "bravikctl: unknown command '" << args[0] << "'\nTry 'bravikctl --help'.\n";
    return ctl::kExitBadArguments;
}
