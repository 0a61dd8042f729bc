// chooser_listing.h - what the file chooser lists of a folder, in which order, and where it goes
// with Open and Back; the remembered sound folder.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folder_items.h"

namespace bravik::settings {
class Reader;
}
namespace bravik::platform {
class SettingsStore;
}

namespace bravik::console {

enum class ChooserFilter {
    AllFiles,
    // Executable regular files, whatever their name.
    Applications,
    // Files whose name ends with one of kSoundPatterns.
    Sounds,
};

inline constexpr std::string_view kSoundPatterns =
    "*.oga;*.ogg;*.opus;*.flac;*.wav;*.mp3;*.wma;*.mid;*.snd";
inline constexpr std::string_view kAllFilesPattern = "*.*";

// A pattern text "*.mp3;*.wav" as the name suffixes it matches (".mp3", ".wav"). A part that ends
// with "*" ("*.*", "*") matches every name: the result is empty, which means all files.
std::vector<std::string> parsePatterns(std::string_view text);

struct ChooserOptions {
    ChooserFilter filter = ChooserFilter::AllFiles;
    bool showHidden = false;
    bool showSystem = false;
};

struct ChooserEntry {
    std::string name;
    bool folder = false;
    friend bool operator==(const ChooserEntry&, const ChooserEntry&) = default;
};

// The entries to list, folders first and then files, each group in the locale's order without
// regard to case; entries that compare equal keep the order the folder gave them. Hidden entries
// (names beginning with ".") and system entries (neither files nor folders) are left out unless
// the options show them; the filter applies to files only.
std::vector<ChooserEntry> chooserListing(const std::vector<platform::FolderItem>& items,
                                         const ChooserOptions& options,
                                         const std::string& collationLocale);

// Folders are paths without a trailing "/"; "" is the root of the file system.
// The path to list for a folder: "/" for the root.
std::string listedPath(const std::string& folder);
// The folder or file name inside folder.
std::string childPath(const std::string& folder, const std::string& name);
// The folder above; nothing at the root, where Back closes the chooser.
std::optional<std::string> parentFolder(const std::string& folder);
// What the header shows for a folder: "/" for the root.
std::string folderTitle(const std::string& folder);
// The title as it fits the header, where fits says whether a text fits: the whole title, or
// "..." and its end from a "/" on, as much as fits, so the folders nearest the files stay
// readable; when not even the last name fits, its start between two "...".
std::string fittedTitle(const std::string& title,
                        const std::function<bool(const std::string&)>& fits);

// The "SoundsPath" value of HKEY_CURRENT_USER kBravikKey\fohist.
inline constexpr std::string_view kFolderHistoryKey = "Software\\Lumgate\\Bravik\\fohist";
inline constexpr std::string_view kSoundsPathValue = "SoundsPath";

// Where the sound chooser starts: the folder of currentSound, the alarm's sound when it is a full
// path; else the remembered folder; without one, the application-data folder's "Sounds" (the
// application-data folder is created when missing). A folder that no longer exists gives its
// nearest existing parent, or the root.
std::string soundChooserStart(const settings::Reader& settings,
                              const std::string& currentSound = {});
// Remembers the folder of a picked sound; a failure is ignored, as the choice stands anyway.
void rememberSoundFolder(platform::SettingsStore& settings, const std::string& folder) noexcept;

}  // namespace bravik::console
