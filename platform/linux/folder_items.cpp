// folder_items.cpp - folder entries for the file chooser on Linux.
#include "platform/folder_items.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "common/faults.h"
#include "platform/linux/directory.h"

namespace bravik::platform {
namespace {

FolderItem describe(int folder, std::string_view name) {
    FolderItem item{std::string(name), ItemKind::Special, false, name.starts_with('.')};
    struct stat status {};
    // fstatat(2) without AT_SYMLINK_NOFOLLOW follows links; a dangling one fails and stays
    // Special.
    if (fstatat(folder, item.name.c_str(), &status, 0) != 0) {
        return item;
    }
    if (S_ISDIR(status.st_mode)) {
        item.kind = ItemKind::Folder;
    } else if (S_ISREG(status.st_mode)) {
        item.kind = ItemKind::File;
        // faccessat(2) asks with the real user's rights, which are the user's in a program that
        // is not set-user-id.
        item.executable = faccessat(folder, item.name.c_str(), X_OK, 0) == 0;
    }
    return item;
}

}  // namespace

std::vector<FolderItem> listFolderItems(const std::string& path) {
    Directory dir(opendir(path.c_str()));
    if (!dir.get()) {
        throw faults::W32Fault::fromSystemError(errno);
    }
    std::vector<FolderItem> items;
    for (;;) {
        // readdir(3): only errno tells the end of the folder from a failure.
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry) {
            if (errno != 0) {
                throw faults::W32Fault::fromSystemError(errno);
            }
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        items.push_back(describe(dirfd(dir.get()), name));
    }
    return items;
}

bool isFolder(const std::string& path) {
    struct stat status {};
    return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace bravik::platform
