// task_name.h - the rules for a task's name that every program applies alike: the names that are
// refused, and when two names are the same task's.
#pragma once

#include <string>
#include <string_view>

namespace bravik::taskdoc {

// Why a name cannot be a task's: it is the file name without its suffix, so "/" would put the
// file into another folder and a NUL would end the path early. The store itself accepts an empty
// name (".task" is a file it lists); the editors and bravikctl refuse it.
enum class TaskNameFault { None, Empty, HoldsSlash, HoldsNul };

TaskNameFault checkTaskName(std::string_view name);

// Whether two names are the same task's: equal under simple case folding (text::foldCaseSimple),
// so "Foo" and "FOO" are, and "STRASSE" and "straße" are not. The one rule of the store, the
// console's editors and list, and bravikctl.
bool sameTaskName(std::string_view a, std::string_view b);

// A key that two names share exactly when sameTaskName holds, for sets and maps of names.
std::string taskNameKey(std::string_view name);

}  // namespace bravik::taskdoc
