// temporary_folder.h - a folder of the caller's own in the temporary-files folder.
#pragma once

#include <string>
#include <string_view>

namespace bravik::platform {

// A new folder in temporaryFolder() whose name is prefix and six random characters, made with
// mkdtemp(3): only the caller's user may enter it (mode 0700), and no other process can have
// made it first, so files written in it cannot be swapped or read on a shared /tmp. The folder
// and the files in it (not subfolders) are removed when the object goes; a failure to remove is
// ignored.
class TemporaryFolder {
public:
    // Throws faults::W32Fault with the system error when the folder cannot be made.
    explicit TemporaryFolder(std::string_view prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace bravik::platform
