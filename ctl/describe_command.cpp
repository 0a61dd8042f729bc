// describe_command.cpp - "bravikctl describe".
#include "ctl/describe_command.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "common/faults.h"
#include "common/locale.h"
#include "common/resource_module.h"
#include "ctl/console_strings.h"
#include "ctl/schedule_arguments.h"
#include "ctl/task_changes.h"
#include "editing/schedule_description.h"
#include "resources/bravikmc_resources.h"
#include "taskdoc/task_document.h"

namespace bravik::ctl {
namespace {

// Prints one line of words for each schedule of a task document, or for one schedule given as
// text, and turns failures into exit codes. The argument parser lets through exactly one source,
// and either one becomes a list of schedules, so a single loop serves both. The strings and the
// describer are built once from the chosen locale before that loop. A schedule that cannot be
// described is dealt with inside the loop, so the ones after it are still printed; the outer
// handlers take what fails before it.
constexpr std::string_view kUsage = R"(Usage: bravikctl describe FILE [--locale LOCALE]
       bravikctl describe --schedule 'ATTRIBUTES' [--locale LOCALE]

Prints each schedule of a task document, or one schedule, in words, one per line, as the
console's task list shows it: "8:00 AM on weekdays". A schedule that cannot be described (a
single date that does not exist) is printed as the reason, as the list shows it.

FILE        a task document.
ATTRIBUTES  the schedule's attributes as a task document writes them, separated by spaces,
            values without spaces: any of minutes, hours, daysOfWeek, days, months, years,
            for example 'minutes=0 hours=8 daysOfWeek=1-5'.
LOCALE      the locale of the times, dates and names, and the language of the words when the
            console is translated into it, for example en_US or de_DE (default: the user's,
            from LC_ALL, LC_MESSAGES or LANG).

Exit status: 0 on success; 1 when the file cannot be read or a schedule cannot be described;
2 for bad arguments or an invalid schedule.
)";

struct DescribeArguments {
    std::optional<std::string> file;
    std::optional<std::string> schedule;
    std::optional<std::string> locale;
};

// Sorts the words into the three fields. An option given twice keeps its last value, while a
// second file is refused. A word with a single dash, such as "-x", counts as a file.
DescribeArguments parseArguments(std::span<const std::string> args) {
    DescribeArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--schedule" || word == "--locale") {
            // The word after an option is taken as its value whatever it looks like: "--schedule
            // --locale" makes "--locale" the schedule's text.
            if (i + 1 >= args.size()) {
                throw BadArguments(word + " needs a value");
            }
            (word == "--schedule" ? parsed.schedule : parsed.locale) = args[++i];
        } else if (word.starts_with("--") || parsed.file) {
            throw BadArguments("unexpected argument '" + word + "'");
        } else {
            parsed.file = word;
        }
    }
    // The two are equal when both are given or neither is, so this one test refuses both cases.
    if (parsed.file.has_value() == parsed.schedule.has_value()) {
        throw BadArguments("give either FILE or --schedule");
    }
    return parsed;
}

}  // namespace

int runDescribeCommand(std::span<const std::string> args, Session& session) {
    // Help counts only as the first word; after a file, "--help" is an unexpected argument.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        session.out() << kUsage;
        return kExitSuccess;
    }
    try {
        const DescribeArguments parsed = parseArguments(args);
        std::vector<std::shared_ptr<taskdoc::Schedule>> schedules;
        if (parsed.schedule) {
            schedules.push_back(
                std::make_shared<taskdoc::Schedule>(parseSchedule(*parsed.schedule)));
        } else {
            schedules =
                taskdoc::loadTask(taskDocumentPath(session.settings(), *parsed.file)).schedules();
        }

        // The locale serves as both the console's interface language and the user's locale.
        const std::string localeId = parsed.locale.value_or(locale::userDefaultLocale());
        resources::ResourceModule strings(resources::bravikmcResources(), consoleModulePath(),
                                          resources::SatelliteTag::LanguageIdHex);
        // A locale for which no language is found leaves the module with the strings it was built
        // with.
        if (const auto language = locale::languageForLocale(localeId)) {
            // Without a satellite for the language the console speaks English, and so does this.
            strings.loadSatellite(*language);
        }
        const editing::ScheduleDescriber describer(strings, {localeId, localeId});

        int exitCode = kExitSuccess;
        for (std::size_t i = 0; i < schedules.size(); ++i) {
            try {
                session.out() << describer.describe(*schedules[i]) << '\n';
            } catch (const faults::IFaultBase& fault) {
                // The list shows the reason in place of the description.
                session.out() << faults::faultText(fault) << '\n';
                // Counts from 1: a failure at index 1 of three schedules reads "schedule 2 of 3".
                // The code set below stays set, so a later success does not hide the failure.
                session.err() << "bravikctl describe: schedule " << i + 1 << " of "
                              << schedules.size() << " cannot be described\n";
                exitCode = kExitFailure;
            }
        }
        return exitCode;
    } catch (const BadArguments& error) {
        session.err() << "bravikctl describe: " << error.what()
                      << "\nTry 'bravikctl describe --help'.\n";
    } catch (const taskdoc::Task::InvalidFormatException& error) {
        session.err() << "bravikctl describe: invalid schedule: " << formatErrorText(error) << '\n';
    } catch (const faults::IFaultBase& fault) {
        session.err() << "bravikctl describe: " << consoleFaultText(session.settings(), fault)
                      << '\n';
        return kExitFailure;
    }
    // Reached only from the handlers for bad arguments and for an invalid schedule; the handler
    // for other faults returns its own code.
    return kExitBadArguments;
}

}  // namespace bravik::ctl
