// temporary_folder.cpp - a private temporary folder through mkdtemp.
#include "platform/temporary_folder.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "common/faults.h"
#include "platform/user_folders.h"

namespace bravik::platform {

// Makes a uniquely named folder below temporaryFolder() and keeps its path in m_path for the
// destructor to empty and remove. When mkdtemp fails the constructor throws, so no destructor
// runs.
TemporaryFolder::TemporaryFolder(std::string_view prefix) {
    std::string folder = temporaryFolder();
    // A root folder of "/" already ends in a slash; "/tmp" gains one here.
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    std::string pattern = folder + std::string(prefix) + "XXXXXX";
    // mkdtemp(3): the folder is created with permissions 0700, and the name is replaced in place.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw faults::W32Fault::fromSystemError(errno);
    }
    m_path = std::move(pattern);
}

TemporaryFolder::~TemporaryFolder() {
    // The names are gathered before anything is deleted, so readdir never walks a folder that is
    // changing.
    std::vector<std::string> names;
    if (DIR* dir = opendir(m_path.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    for (const std::string& name : names) {
        unlink((m_path + "/" + name).c_str());
    }
    // rmdir takes only an empty folder, so the entries have to go first.
    rmdir(m_path.c_str());
}

}  // namespace bravik::platform
