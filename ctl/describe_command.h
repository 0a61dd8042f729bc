// describe_command.h - "bravikctl describe": schedules in words, as the console's list shows them.
#pragma once

#include <span>
#include <string>

#include "ctl/command.h"

namespace bravik::ctl {

int runDescribeCommand(std::span<const std::string> args, Session& session);

}  // namespace bravik::ctl
