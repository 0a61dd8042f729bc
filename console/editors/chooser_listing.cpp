// chooser_listing.cpp - the file chooser's listing and folder moves.
#include "console/editors/chooser_listing.h"

#include <algorithm>

#include "common/locale.h"
#include "common/settings.h"
#include "platform/settings_store.h"
#include "platform/user_folders.h"

namespace bravik::console {
namespace {

// The original registry buffer of the value: 536 bytes.
constexpr std::size_t kSoundsPathBytes = 536;

// Called for everything but folders. The suffixes must already be case-folded, since only the
// item's name is folded here: "Song.MP3" becomes "song.mp3" and ends with ".mp3".
bool matchesFilter(const platform::FolderItem& item, ChooserFilter filter,
                   const std::vector<std::string>& foldedSuffixes) {
    switch (filter) {
        case ChooserFilter::AllFiles:
            return true;
        case ChooserFilter::Applications:
            return item.executable;
        case ChooserFilter::Sounds:
            break;
    }
    if (foldedSuffixes.empty()) {
        return true;
    }
    const std::string name = locale::foldCase(item.name);
    return std::any_of(foldedSuffixes.begin(), foldedSuffixes.end(),
                       [&](const std::string& suffix) { return name.ends_with(suffix); });
}

}  // namespace

// Splits at each ";" and skips empty parts: "*.mp3;;wav" gives ".mp3" and "wav". Only a leading
// "*" is taken off; a part without one is still compared as a suffix.
std::vector<std::string> parsePatterns(std::string_view text) {
    std::vector<std::string> suffixes;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(';', start);
        const std::string_view part = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // One such part overrides the whole text, dropping suffixes already collected: "*.mp3;*.*"
        // gives an empty list. It also catches a lone "*", which would otherwise become an empty
        // suffix below.
        if (part.ends_with('*')) {
            return {};
        }
        if (!part.empty()) {
            suffixes.emplace_back(part.starts_with('*') ? part.substr(1) : part);
        }
        if (end == std::string_view::npos) {
            return suffixes;
        }
        // After a closing ";" start equals the length of the text, which substr accepts. The last
        // part is then empty and is skipped.
        start = end + 1;
    }
}

std::vector<ChooserEntry> chooserListing(const std::vector<platform::FolderItem>& items,
                                         const ChooserOptions& options,
                                         const std::string& collationLocale) {
    std::vector<std::string> suffixes = parsePatterns(kSoundPatterns);
    for (std::string& suffix : suffixes) {
        suffix = locale::foldCase(suffix);
    }
    std::vector<ChooserEntry> listed;
    for (const platform::FolderItem& item : items) {
        // The two options are independent, so a hidden system entry needs both. A system entry
        // that passes is still put through the filter below, like a file.
        if ((item.hidden && !options.showHidden) ||
            (item.kind == platform::ItemKind::Special && !options.showSystem)) {
            continue;
        }
        const bool folder = item.kind == platform::ItemKind::Folder;
        if (!folder && !matchesFilter(item, options.filter, suffixes)) {
            continue;
        }
        listed.push_back({item.name, folder});
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [&](const ChooserEntry& a, const ChooserEntry& b) {
                         // When just one of the two is a folder, it comes first; names are
                         // compared only within a group.
                         if (a.folder != b.folder) {
                             return a.folder;
                         }
                         return locale::collate(collationLocale, a.name, b.name) < 0;
                     });
    return listed;
}

std::string listedPath(const std::string& folder) {
    return folder.empty() ? std::string("/") : folder;
}

// Relies on folder having no trailing "/". For the root, "" and "usr" give "/usr".
std::string childPath(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

// "/usr/lib" gives "/usr", then "", the root, and only then nothing. An empty string and no value
// are therefore different answers.
std::optional<std::string> parentFolder(const std::string& folder) {
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    return folder.substr(0, slash);
}

std::string folderTitle(const std::string& folder) {
    return listedPath(folder);
}

// For "/home/music/rock" the tries are the whole title, ".../music/rock", ".../rock", and then
// "/rock" cut short, such as ".../ro...".
std::string fittedTitle(const std::string& title,
                        const std::function<bool(const std::string&)>& fits) {
    if (fits(title)) {
        return title;
    }
    const std::string ellipsis = "...";
    // Starts at 1 because the leading "/" would give the whole title with "..." in front, longer
    // than what has just failed to fit.
    for (std::size_t slash = title.find('/', 1); slash != std::string::npos;
         slash = title.find('/', slash + 1)) {
        const std::string shown = ellipsis + title.substr(slash);
        if (fits(shown)) {
            return shown;
        }
    }
    // Cut at whole UTF-8 characters: a continuation byte never ends the kept start.
    const std::size_t last = title.rfind('/');
    const std::string name = title.substr(last == std::string::npos ? 0 : last);
    std::string kept;
    for (std::size_t end = 1; end <= name.size(); ++end) {
        if (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
            continue;
        }
        // Stops at the first start that is too wide, taking it that longer ones would not fit
        // either. If not even one character fits, kept stays empty and "......" is returned
        // although it was never measured.
        if (!fits(ellipsis + name.substr(0, end) + ellipsis)) {
            break;
        }
        kept = name.substr(0, end);
    }
    return ellipsis + kept + ellipsis;
}

std::string soundChooserStart(const settings::Reader& settings, const std::string& currentSound) {
    std::string folder;
    // A relative sound names no folder: the reminder would look for it wherever it was started.
    if (currentSound.starts_with('/')) {
        // A sound directly under the root gives "", which here means the root itself. The
        // remembered folder is not consulted in that case.
        folder = parentFolder(currentSound).value_or(std::string());
    } else {
        folder = settings::readString(settings, settings::Hive::CurrentUser, kFolderHistoryKey,
                                      kSoundsPathValue, kSoundsPathBytes)
                     .value_or(std::string());
        if (folder.empty()) {
            const std::string data = platform::applicationDataFolder(platform::Create::IfMissing);
            if (!data.empty()) {
                folder = data + "/Sounds";
            }
        }
    }
    // The path helpers expect no trailing "/", and a stored value may have one. "/" itself becomes
    // "", the root.
    while (!folder.empty() && folder.ends_with('/')) {
        folder.pop_back();
    }
    // Each round drops the last name, so the loop ends at an existing folder or at "": "/gone/x"
    // is tried, then "/gone", then the root is taken.
    while (!folder.empty() && !platform::isFolder(folder)) {
        folder = parentFolder(folder).value_or(std::string());
    }
    return folder;
}

void rememberSoundFolder(platform::SettingsStore& settings, const std::string& folder) noexcept {
    // The root is not stored, since soundChooserStart reads an empty value as no remembered
    // folder. An earlier value stays in place.
    if (folder.empty()) {
        return;
    }
    // The function is noexcept, so an exception that got past this block would end the program.
    try {
        settings.write(settings::Hive::CurrentUser, kFolderHistoryKey, kSoundsPathValue,
                       settings::Value::string(folder));
    } catch (...) {
        // The folder is a convenience for the next choice; the choice itself stands.
    }
}

}  // namespace bravik::console
