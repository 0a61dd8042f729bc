// task_command.h - "bravikctl task": add, show, enable, disable and remove tasks.
#pragma once

#include <span>
#include <string>

#include "ctl/command.h"

namespace bravik::ctl {

int runTaskCommand(std::span<const std::string> args, Session& session);

}  // namespace bravik::ctl
