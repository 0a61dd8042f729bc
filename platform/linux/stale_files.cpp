// stale_files.cpp - removing old temporary files of interrupted saves.
#include "platform/stale_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string_view>

namespace bravik::platform {

namespace {

constexpr std::string_view kTemporaryPrefix = ".~bravik-";

}  // namespace

void removeStaleTemporaryFiles(const std::string& folder, std::chrono::seconds age) noexcept {
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (!name.starts_with(kTemporaryPrefix)) {
            continue;
        }
        struct stat status {};
        // fstatat(2) with AT_SYMLINK_NOFOLLOW: a link of that name is looked at, not its target.
        if (fstatat(dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode)) {
            continue;
        }
        if (now - status.st_mtime >= age.count()) {
            unlinkat(dirfd(dir), entry->d_name, 0);
        }
    }
    closedir(dir);
}

}  // namespace bravik::platform
