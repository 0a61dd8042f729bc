// reg_command.h - "bravikctl reg": lists, reads, writes and deletes values of the settings store.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace ctl {

// Runs "bravikctl reg" with the words after "reg", on the user's settings store.
int runRegCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace ctl
