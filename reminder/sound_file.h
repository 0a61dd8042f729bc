// sound_file.h - whether a sound file can be handed to the player, and why not in words.
#pragma once

#include <string>

namespace bravik::reminder {

// Checks, without waiting, that path is a regular file that can be opened for reading: a FIFO
// or a device would keep the player, and so the alarm window, waiting for ever. Throws
// faults::FaultEx with the text "<path>: <reason>" (systemErrorReason) and the system error's
// code when it is not.
void checkSoundFile(const std::string& path);

// The words for a system error (an errno value) in the language of the installed resources:
// the reminder's own strings for the errors of opening a file, otherwise the system's text in
// that language's locale when the system has the locale, otherwise the system's default text.
std::string systemErrorReason(int error);

}  // namespace bravik::reminder
