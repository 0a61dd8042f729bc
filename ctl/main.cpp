// main.cpp - bravikctl: the command-line tool; picks the subcommand named by the first argument.
#include <algorithm>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/faults.h"
#include "ctl/alarm_command.h"
#include "ctl/command.h"
#include "ctl/describe_command.h"
#include "ctl/import_crontab_command.h"
#include "ctl/log_command.h"
#include "ctl/notify_command.h"
#include "ctl/reg_command.h"
#include "ctl/task_command.h"
#include "ctl/task_commands.h"

namespace bravik::ctl {
namespace {

// Finds the subcommand whose name equals the first argument, gives it the remaining words and a
// session on the standard streams, and returns its result as the exit code. One table serves both
// this search and the list in the usage text, so a new row makes a command callable and listed at
// once. An exception that a subcommand lets out ends in main, which prints its text and returns
// the failure code.
struct Subcommand {
    std::string_view name;
    std::string_view summary;
    Command run;
};

// The order of the rows is the order in which the usage text lists them.
constexpr Subcommand kSubcommands[] = {
    {"reg", "list, read, write and delete values of the settings store", runRegCommand},
    {"log", "print the scheduler's error log", runLogCommand},
    {"next", "print when a task or a schedule fires next", runNextCommand},
    {"list", "list the tasks with their state and next occurrence", runListCommand},
    {"describe", "print a task's or a schedule's description, as the console shows it",
     runDescribeCommand},
    {"task", "add, show, enable, disable and remove tasks", runTaskCommand},
    {"alarm", "add alarms", runAlarmCommand},
    {"import-crontab", "make tasks of a crontab's entries", runImportCrontabCommand},
    {"notify", "list, add and clear notification entries; start the notification service",
     runNotifyCommand},
};

void printUsage(std::ostream& out) {
    std::size_t width = 0;
    for (const auto& command : kSubcommands) {
        width = std::max(width, command.name.size());
    }
    out << "Usage: bravikctl COMMAND [ARGUMENTS...]\n"
           "       bravikctl COMMAND --help\n"
           "       bravikctl --help | --version\n\n"
           "Commands:\n";
    for (const auto& command : kSubcommands) {
        // Pads to the longest name plus two: with "import-crontab" at 14 characters, "reg" is
        // followed by 13 spaces and "import-crontab" by 2. As width is the largest size, the
        // unsigned subtraction cannot wrap.
        out << "  " << command.name << std::string(width + 2 - command.name.size(), ' ')
            << command.summary << '\n';
    }
    out << "\nExit status: 0 on success, 1 on failure, 2 for bad arguments.\n";
}

int run(const std::vector<std::string>& args) {
    if (args.empty()) {
        // Without a command the usage is an error message, so it goes to the error stream; when
        // asked for, it goes to the standard output.
        printUsage(std::cerr);
        return kExitBadArguments;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printUsage(std::cout);
        return kExitSuccess;
    }
    if (args[0] == "--version") {
        std::cout << "bravikctl (Bravik) " BRAVIK_VERSION "\n";
        return kExitSuccess;
    }
    for (const auto& command : kSubcommands) {
        if (args[0] == command.name) {
            Session session(std::cout, std::cerr);
            // The command's own name is dropped, so args[0] in a subcommand is its first argument.
            // The span only refers to the strings, which main keeps alive until run returns.
            return command.run(std::span(args).subspan(1), session);
        }
    }
    std::cerr << "bravikctl: unknown command '" << args[0] << "'\nTry 'bravikctl --help'.\n";
    return kExitBadArguments;
}

}  // namespace
}  // namespace bravik::ctl

int main(int argc, char** argv) {
    using namespace bravik;
    // Subcommands report the faults they expect; this is the last edge for everything else.
    try {
        return ctl::run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (...) {
        std::cerr << "bravikctl: "
                  << faults::currentExceptionText(faults::TextRule::AnyException,
                                                  "unexpected error")
                  << '\n';
    }
    // Reached only after the handler above, since the try block returns.
    return ctl::kExitFailure;
}
