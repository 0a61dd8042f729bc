// data_folders.h - where the data shipped with Bravik (the home-screen schemes, the alarm tone)
// is found.
#pragma once

#include <optional>
#include <string>

namespace bravik::platform {

// The folder of the shipped home-screen schemes, looked for from the folder of a program
// (programFolder, the folder of modulePath() for the running program), in this order:
//   1. where the install puts it relative to the programs (lib/bravik/../../share/bravik/schemes),
//      so that an installed tree can be moved;
//   2. <programFolder>/../share/bravik/schemes, where the build puts a copy next to its bin/;
//   3. the installed folder under the install prefix the build was configured with.
// Nothing when none of them is a folder.
std::optional<std::string> findSchemesFolder(const std::string& programFolder);
// The same for the running program. Nothing also when the program's path cannot be read.
std::optional<std::string> findSchemesFolder();

// A shipped file below share/bravik ("sounds/alarm-tone.wav"), looked for in the same three
// places as the schemes folder; nothing when none of them is a regular file.
std::optional<std::string> findShippedFile(const std::string& programFolder,
                                           const std::string& relative);
// The same for the running program. Nothing also when the program's path cannot be read.
std::optional<std::string> findShippedFile(const std::string& relative);

// The alarm tone that the reminder rings when no other sound can be played.
inline constexpr const char* kAlarmToneFile = "sounds/alarm-tone.wav";

// The files of one shipped scheme: the home scheme, the colour scheme and the background picture.
struct ShippedScheme {
    std::string home;
    std::string colors;
    std::string picture;
};

// The shipped scheme of the given name ("light", "dark", "contrast") in folder: <name>-home.xml,
// <name>-colors.xml and <name>.png. The files are not checked.
ShippedScheme shippedScheme(const std::string& folder, const std::string& name);

// The scheme a new settings store starts with.
inline constexpr const char* kDefaultSchemeName = "light";

}  // namespace bravik::platform
