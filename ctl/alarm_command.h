// alarm_command.h - "bravikctl alarm": new alarms from the command line, and the words for the
// console's ring types.
#pragma once

#include <span>
#include <string>

#include "ctl/command.h"
#include "editing/alarm_commit.h"

namespace bravik::ctl {

int runAlarmCommand(std::span<const std::string> args, Session& session);

// "ring", "ring-vibrate", "vibrate", "vibrate-first 3" ... "vibrate-first 60", "silent".
std::string ringTypeText(editing::RingType type);

}  // namespace bravik::ctl
