// notify_command.h - "bravikctl notify": the notification entries, and the notification service.
#pragma once

#include <span>
#include <string>

#include "ctl/command.h"

namespace bravik::ctl {

// Runs "bravikctl notify" with the words after "notify".
int runNotifyCommand(std::span<const std::string> args, Session& session);

}  // namespace bravik::ctl
