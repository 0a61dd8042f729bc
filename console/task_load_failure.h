// task_load_failure.h - what the console says when a task file cannot be loaded: the list's
// loading and Edit give the same reason.
#pragma once

#include <string>

#include "common/resource_module.h"

namespace bravik::console {

// The text of the exception being handled; call it only inside a catch block. A document that
// does not read as a task names the attribute and the format error ("the attribute 'hours' is
// not valid (format error 8)"), a fault gives its text, anything else "Unexpected error.".
std::string loadFailureText(const resources::ResourceModule& strings);

}  // namespace bravik::console
