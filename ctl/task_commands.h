// task_commands.h - "bravikctl next" and "bravikctl list": when tasks and schedules fire.
#pragma once

#include <span>
#include <string>

#include "ctl/command.h"

namespace bravik::ctl {

int runNextCommand(std::span<const std::string> args, Session& session);
int runListCommand(std::span<const std::string> args, Session& session);

}  // namespace bravik::ctl
