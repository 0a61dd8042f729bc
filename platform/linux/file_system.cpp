// file_system.cpp - file operations on Linux: atomic replacement, renames that never overwrite.
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "common/faults.h"
#include "common/file_descriptor.h"
#include "platform/linux/directory.h"

namespace bravik::platform {
namespace {

using files::FileDescriptor;

using files::folderOf;

// Links are followed as the kernel follows them; more hops than it allows is a loop.
constexpr int kMaxLinkHops = 40;

// The path that a write through path reaches: path itself, or, when it is a symbolic link, the
// file at the end of its chain of links (which need not exist yet). Replacing the link itself
// would turn it into a plain file and leave the file it pointed to behind, unchanged.
std::string resolveLinks(std::string path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return path;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0) {
            throw faults::W32Fault::lastError();
        }
        target.resize(static_cast<std::size_t>(length));
        path = target.starts_with('/') ? target : folderOf(path) + "/" + target;
    }
    throw faults::W32Fault::fromSystemError(ELOOP);
}

// The process's umask without changing it: umask(2) can only be read by setting it, which would
// race with files created meanwhile by other threads. /proc/self/status has it since Linux 4.7.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8)) & 0777;
        }
    }
    return 022;
}

// The mode the new file gets: the replaced file's mode, or what a newly created document gets.
mode_t targetMode(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        return status.st_mode & 07777;
    }
    return 0644 & ~currentUmask();
}

// 0 or the errno of the first failed write.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Flushes a folder's entries, so that a rename in it survives a power loss.
int syncFolder(const std::string& folder) {
    FileDescriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) {
        return errno;
    }
    // fsync(2): EINVAL means the file system does not support synchronizing a directory; there
    // is nothing more to be done then.
    if (fsync(fd.get()) != 0 && errno != EINVAL) {
        return errno;
    }
    return fd.close();
}

bool isDirectoryEntry(int folderFd, const dirent& entry) {
    if (entry.d_type == DT_DIR) {
        return true;
    }
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) {
        return false;
    }
    // Some file systems do not fill d_type; a link counts as what it points to, so a linked
    // task file is listed and a link to a folder is not. A dangling link is not a folder.
    struct stat status {};
    return fstatat(folderFd, entry.d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

void replaceFile(const std::string& linkOrPath, std::string_view bytes) {
    const std::string path = resolveLinks(linkOrPath);
    const std::string folder = folderOf(path);
    std::string temporary = folder + "/.~bravik-XXXXXX";
    FileDescriptor fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        throw faults::W32Fault::lastError();
    }
    const auto fail = [&temporary](int err) {
        unlink(temporary.c_str());
        throw faults::W32Fault::fromSystemError(err);
    };
    // mkstemp(3) creates the file with mode 0600.
    if (fchmod(fd.get(), targetMode(path)) != 0) {
        fail(errno);
    }
    if (const int err = writeAll(fd.get(), bytes)) {
        fail(err);
    }
    if (fsync(fd.get()) != 0) {
        fail(errno);
    }
    if (const int err = fd.close()) {
        fail(err);
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        fail(errno);
    }
    if (const int err = syncFolder(folder)) {
        throw faults::W32Fault::fromSystemError(err);
    }
}

void renameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return;
    }
    // renameat2(2): EINVAL when the file system does not support the flag (and ENOSYS before
    // Linux 3.15). link(2) never replaces an existing name either (EEXIST).
    if (errno != EINVAL && errno != ENOSYS) {
        throw faults::W32Fault::lastError();
    }
    if (link(from.c_str(), to.c_str()) != 0) {
        throw faults::W32Fault::lastError();
    }
    if (unlink(from.c_str()) != 0) {
        const int err = errno;
        unlink(to.c_str());
        throw faults::W32Fault::fromSystemError(err);
    }
}

void removeFile(const std::string& path) {
    if (unlink(path.c_str()) != 0) {
        throw faults::W32Fault::lastError();
    }
}

bool removeFileIfPresent(const std::string& path) {
    if (unlink(path.c_str()) == 0) {
        return true;
    }
    if (errno == ENOENT) {
        return false;
    }
    throw faults::W32Fault::lastError();
}

void createFolder(const std::string& path, IfExists ifExists) {
    if (mkdir(path.c_str(), 0777) == 0) {
        return;
    }
    const int err = errno;
    if (err != EEXIST || ifExists == IfExists::Fail) {
        throw faults::W32Fault::fromSystemError(err);
    }
    // mkdir(2): EEXIST says only that the name is taken; a file there is no folder.
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        throw faults::W32Fault::fromSystemError(EEXIST);
    }
}

void createFolderWithParents(const std::string& path) {
    std::size_t end = path.find_first_not_of('/');
    while (end != std::string::npos) {
        end = path.find('/', end);
        createFolder(path.substr(0, end), IfExists::Ok);
        end = end == std::string::npos ? end : path.find_first_not_of('/', end);
    }
}

int queryAttributes(const std::string& path) {
    // lstat: a link, even a dangling one, occupies its name, and a rename onto it is refused.
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 ? 0 : errno;
}

namespace {

// The folder itself when it exists, else its nearest existing parent: where a folder made later
// would live, with the same file system's limits.
std::string nearestExisting(std::string folder) {
    while (!folder.empty() && queryAttributes(folder) != 0) {
        const std::size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos) {
            return ".";
        }
        folder = slash == 0 ? "/" : folder.substr(0, slash);
    }
    return folder.empty() ? "/" : folder;
}

}  // namespace

std::size_t maxFileNameBytes(const std::string& folder) {
    constexpr std::size_t kCommonLimit = 255;
    // pathconf(3): -1 with errno unchanged means "no limit"; -1 with errno set, that the folder
    // could not be asked.
    errno = 0;
    const long limit = pathconf(nearestExisting(folder).c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : kCommonLimit;
}

bool canCreateFilesIn(const std::string& folder) {
    // access(2): for root, W_OK succeeds whatever the mode bits say, but EROFS is still
    // reported, so a read-only mount is refused for every user.
    const std::string existing = nearestExisting(folder);
    struct stat status {};
    return stat(existing.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           access(existing.c_str(), W_OK | X_OK) == 0;
}

std::vector<FolderEntry> listFolder(const std::string& path) {
    Directory dir(opendir(path.c_str()));
    if (!dir.get()) {
        throw faults::W32Fault::lastError();
    }
    std::vector<FolderEntry> entries;
    for (;;) {
        // readdir(3): only errno tells the end of the folder from a failure.
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry) {
            if (errno != 0) {
                throw faults::W32Fault::lastError();
            }
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        entries.push_back({std::string(name), isDirectoryEntry(dirfd(dir.get()), *entry)});
    }
    return entries;
}

}  // namespace bravik::platform
