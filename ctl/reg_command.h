// reg_command.h - "bravikctl reg": lists, reads, writes and deletes values of the settings store.
#pragma once

#include <span>
#include <string>

#include "ctl/command.h"

namespace bravik::ctl {

// Runs "bravikctl reg" with the words after "reg", on the session's settings store.
int runRegCommand(std::span<const std::string> args, Session& session);

}  // namespace bravik::ctl
