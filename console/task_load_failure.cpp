// task_load_failure.cpp - the reason a task file cannot be loaded.
#include "console/task_load_failure.h"

#include "common/faults.h"
#include "common/message_format.h"
#include "resources/bravikmc_ids.h"
#include "taskdoc/task.h"

namespace bravik::console {

using namespace resources::ids::bravikmc;

namespace {

// Turns the exception being handled into text for the user, filling a string resource with the
// error code and, where there is one, the attribute; if formatting gives no result, the raw
// resource string is returned.
std::string formatted(const resources::ResourceModule& strings, unsigned id,
                      const std::vector<resources::MessageInsert>& inserts) {
    const std::string& format = strings.string(id);
    return resources::formatMessage(format, inserts).value_or(format);
}

}  // namespace

std::string loadFailureText(const resources::ResourceModule& strings) {
    try {
        // Rethrows the current exception to sort it by type, so call this only inside a catch
        // block; with none active, throw terminates the program.
        throw;
    } catch (const taskdoc::Task::InvalidFormatException& error) {
        const std::string_view attribute = taskdoc::Task::attributeOf(error.code());
        if (attribute.empty()) {
            return formatted(strings, kInvalidDocument, {error.code()});
        }
        return formatted(strings, kInvalidAttribute, {std::string(attribute), error.code()});
    } catch (...) {
        return faults::currentExceptionText(faults::TextRule::AnyFault,
                                            strings.string(kUnexpectedError));
    }
}

}  // namespace bravik::console
