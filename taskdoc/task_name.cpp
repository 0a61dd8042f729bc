// task_name.cpp - the rules for a task's name.
#include "taskdoc/task_name.h"

#include "common/text.h"

namespace bravik::taskdoc {

TaskNameFault checkTaskName(std::string_view name) {
    if (name.empty()) {
        return TaskNameFault::Empty;
    }
    if (name.find('/') != std::string_view::npos) {
        return TaskNameFault::HoldsSlash;
    }
    // A string_view carries its length, so the search sees an embedded NUL; a name holding both
    // characters is reported for its slash.
    if (name.find('\0') != std::string_view::npos) {
        return TaskNameFault::HoldsNul;
    }
    return TaskNameFault::None;
}

bool sameTaskName(std::string_view a, std::string_view b) {
    return a == b || text::equalsIgnoringCaseSimple(a, b);
}

// The store's FoldedNames passes whole file names, so "A.TASK" and "a.task" share a key.
std::string taskNameKey(std::string_view name) {
    return text::foldCaseSimple(name);
}

}  // namespace bravik::taskdoc
