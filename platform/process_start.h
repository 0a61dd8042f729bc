// process_start.h - starting a program or opening a document, without a shell; waiting for it
// or not.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace bravik::platform {

// The default action on program, with commandLine split into its arguments by the rule of
// splitCommandLine():
//   - a path (it holds "/") to an executable regular file: the file is run;
//   - a path to any other existing file or folder (a document, a sound): it is opened with
//     xdg-open, and the command line is not used;
//   - a bare name: the first executable of that name in PATH is run.
// Nothing is ever interpreted by a shell. The program runs in a session of its own with its
// standard streams on /dev/null; nobody waits for it. Throws faults::W32Fault with the system
// error when the program cannot be started (ENOENT for an empty name, a missing file or a name
// that is not in PATH).
void startProgram(const std::string& program, std::string_view commandLine);

// The executable that startProgram() would run for a bare name: the first entry of PATH
// (an unset PATH reads as "/usr/local/bin:/usr/bin:/bin") holding an executable regular file of
// that name; empty when there is none.
std::string findInPath(std::string_view name);
// The same search in the folders of path, a value of PATH (an empty entry is the current folder).
std::string findInFolders(std::string_view name, std::string_view path);

// startExecutable() and runExecutable() start the executable regular file at path (no PATH
// search, no shell, never opened as a document) with arguments after its own name, which is
// path, and the caller's environment. The program runs in a session of its own with its
// standard streams on /dev/null, no other descriptor of the caller, every signal unblocked and
// at its default action. They throw faults::W32Fault with the system error when it cannot be
// started: ENOENT for a missing file, EACCES for one that is not executable or not a regular
// file.

// Does not wait. The program is started through a short-lived intermediate process, so it is not
// the caller's child: the system reaps it, and a caller that runs for days and starts programs
// all the while gathers no finished processes.
void startExecutable(const std::string& path, std::span<const std::string> arguments);

// Waits, without a time limit, until the program has ended. Returns its exit status, or -1 when
// a signal ended it.
int runExecutable(const std::string& path, std::span<const std::string> arguments);

}  // namespace bravik::platform
