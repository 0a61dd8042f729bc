// messages.cpp - loading and formatting the reminder's messages.
#include "reminder/messages.h"

#include "common/faults.h"
#include "common/resource_module.h"
#include "resources/reminder_ids.h"

namespace bravik::reminder {

namespace ids = resources::ids::reminder;

std::string formatResource(unsigned id, const std::vector<resources::MessageInsert>& inserts) {
    const std::string& format = resources::loadString(id);
    return resources::formatMessage(format, inserts).value_or(format);
}

// The fallback is loaded as an argument, before the call, so it is looked up even when the
// exception brings its own text.
std::string currentFailureText() {
    return faults::currentExceptionText(faults::TextRule::AnyFault,
                                        resources::loadString(ids::kUnexpectedError));
}

// An empty text gives npos as well and so is blank. A tab or line break counts as content: "\t" is
// not blank.
bool isBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace bravik::reminder
