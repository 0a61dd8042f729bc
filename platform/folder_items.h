// folder_items.h - a folder's entries with what a file chooser shows of them: folders, files,
// whether a file can be run, and the entries that are neither.
#pragma once

#include <string>
#include <vector>

namespace bravik::platform {

enum class ItemKind {
    Folder,
    File,
    // Neither a regular file nor a folder: devices, sockets, pipes, links that lead nowhere.
    Special,
};

struct FolderItem {
    std::string name;
    ItemKind kind = ItemKind::File;
    // A regular file that the user may run.
    bool executable = false;
    // Listed only when the user asks for hidden entries: the name begins with ".".
    bool hidden = false;

    friend bool operator==(const FolderItem&, const FolderItem&) = default;
};

// The entries of a folder in the order the file system returns them, without "." and "..".
// Symbolic links are classed by what they lead to. Throws faults::W32Fault when the folder cannot
// be listed.
std::vector<FolderItem> listFolderItems(const std::string& path);

// True when path names an existing folder (or a link to one).
bool isFolder(const std::string& path);

}  // namespace bravik::platform
