// file_change_watch.h - notice that a file changed, however it was changed.
#pragma once

#include <string>

namespace bravik::platform {

// Watches one file through its folder, so that every way of changing it is seen: written in
// place, replaced by a rename (how a symbolic link such as /etc/localtime is replaced), or
// removed and made again. A watch on the file itself would follow the old file and miss the
// new one. When the folder is missing (or goes away) there is nothing to watch: the owner calls
// readChanges() now and then while isWatching() is false, and the watch is renewed once the
// folder is back.
class FileChangeWatch {
public:
    // Throws W32Fault when the watch cannot be made; a missing folder is not an error.
    explicit FileChangeWatch(std::string path);
    ~FileChangeWatch();
    FileChangeWatch(const FileChangeWatch&) = delete;
    FileChangeWatch& operator=(const FileChangeWatch&) = delete;

    const std::string& path() const { return m_path; }
    // Readable when events wait.
    int fd() const { return m_fd; }
    // False while the folder is missing.
    bool isWatching() const { return m_watch >= 0; }

    // Reads the waiting events, without blocking: true when one of them concerns the file (or
    // the watch had to be renewed, when a change may have been missed).
    bool readChanges();

private:
    bool renew();

    std::string m_path;
    std::string m_folder;
    std::string m_name;
    int m_fd = -1;
    int m_watch = -1;
};

// What identifies the content of the file at path without reading it: where it leads when it is
// a symbolic link, and the device, inode, size and modification time of the file it resolves to.
// A change that a FileChangeWatch reports may leave the file as it was (a link made again to the
// same target); comparing this before and after tells. Empty when the file does not exist.
std::string fileIdentity(const std::string& path);

}  // namespace bravik::platform
