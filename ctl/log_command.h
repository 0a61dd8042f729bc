// log_command.h - "bravikctl log": the scheduler's error log, one entry per line.
#pragma once

#include <span>
#include <string>

#include "ctl/command.h"

namespace bravik::ctl {

int runLogCommand(std::span<const std::string> args, Session& session);

}  // namespace bravik::ctl
