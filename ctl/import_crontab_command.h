// import_crontab_command.h - "bravikctl import-crontab": a crontab's entries as tasks.
#pragma once

#include <span>
#include <string>

#include "ctl/command.h"

namespace bravik::ctl {

int runImportCrontabCommand(std::span<const std::string> args, Session& session);

}  // namespace bravik::ctl
