// command.h - what every bravikctl subcommand shares: its signature and the exit codes.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace ctl {

inline constexpr int kExitSuccess = 0;
// The store or the system failed, or the named key or value does not exist.
inline constexpr int kExitFailure = 1;
inline constexpr int kExitBadArguments = 2;

// A subcommand takes the words after its name, writes its results to out and its messages to
// err, and returns the exit code. It catches its own faults.
using Command = int (*)(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace ctl
