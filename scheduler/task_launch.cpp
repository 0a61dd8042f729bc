// task_launch.cpp - macro expansion of a task's command line, and starting its program.
#include "scheduler/task_launch.h"

#include <cerrno>

#include "common/faults.h"
#include "common/locale.h"
#include "common/text.h"
#include "platform/command_line.h"
#include "platform/process_start.h"

namespace bravik::scheduler {
using taskdoc::CalendarTime;
using taskdoc::TimeValue;
using taskdoc::toCalendarTime;

namespace {

// Turns a due task into a started process. runTask expands the task's command-line template for
// the scheduled time and hands the program and the result to the process starter. The expansion
// goes through the template once from left to right, copies literal text, tries the macro table at
// each dollar sign and appends a matched value as one quoted word. Empty text from the locale
// formatter becomes an EINVAL fault, so the start fails instead of running with a blank date or
// time.
std::string requireText(std::string text) {
    if (text.empty()) {
        throw faults::W32Fault::fromSystemError(EINVAL);
    }
    return text;
}

}  // namespace

std::string expandCommandLine(std::string_view commandTemplate, std::string_view taskPath,
                              TimeValue scheduled, const std::string& localeId) {
    enum class Macro { Date, Time, TaskPath };
    static constexpr struct {
        std::string_view name;
        Macro macro;
    } kMacros[] = {
        {"$(Date)", Macro::Date},
        {"$(Time)", Macro::Time},
        {"$(Taskpath)", Macro::TaskPath},
    };
    std::string result;
    std::size_t position = 0;
    while (position < commandTemplate.size()) {
        const std::size_t dollar = commandTemplate.find('$', position);
        if (dollar == std::string_view::npos) {
            break;
        }
        result.append(commandTemplate.substr(position, dollar - position));
        // Stepping past the dollar sign before any match guarantees progress: "$$(Time)" gives a
        // literal "$", then the time.
        position = dollar + 1;
        const std::string_view rest = commandTemplate.substr(dollar);
        bool matched = false;
        for (const auto& [name, macro] : kMacros) {
            // A template that ends inside a name, such as "$(Da", is shorter than the macro and
            // stays literal.
            if (rest.size() < name.size() ||
                !text::equalsIgnoringAsciiCase(rest.substr(0, name.size()), name)) {
                continue;
            }
            const CalendarTime time = toCalendarTime(scheduled);
            switch (macro) {
                case Macro::Date:
                    result += platform::quoteWord(
                        requireText(locale::shortDate(localeId, time.year, time.month, time.day)));
                    break;
                case Macro::Time:
                    result += platform::quoteWord(
                        requireText(locale::shortTime(localeId, time.hour, time.minute)));
                    break;
                case Macro::TaskPath:
                    result += platform::quoteWord(taskPath);
                    break;
            }
            // Replaces the one-character step taken above, so the search resumes behind the
            // closing parenthesis.
            position = dollar + name.size();
            matched = true;
            break;
        }
        if (!matched) {
            result += '$';
        }
    }
    // The text after the last dollar sign or macro. When a macro ends the template, position
    // equals the size and substr gives an empty tail.
    result.append(commandTemplate.substr(std::min(position, commandTemplate.size())));
    return result;
}

void runTask(const std::string& taskPath, TimeValue scheduled, const taskdoc::Task& task) {
    const std::string commandLine =
        expandCommandLine(task.commandLine(), taskPath, scheduled, locale::userDefaultLocale());
    platform::startProgram(task.appName(), commandLine);
}

}  // namespace bravik::scheduler
