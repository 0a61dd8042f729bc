// alarm_command.h - "bravikctl alarm": new alarms from the command line, and the words for the
// console's ring types.
#pragma once

#include <span>
#include <string>

#include "console/editors/alarm_commit.h"
#include "ctl/command.h"

namespace bravik::ctl {

int runAlarmCommand(std::span<const std::string> args, Session& session);

// "ring", "ring-vibrate", "vibrate", "vibrate-first 3" ... "vibrate-first 60", "silent".
std::string ringTypeText(console::RingType type);

}  // namespace bravik::ctl
