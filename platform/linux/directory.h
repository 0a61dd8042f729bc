// directory.h - an open folder listing (opendir), closed with its scope; for the Linux sources
// of the platform library only.
#pragma once

#include <dirent.h>

namespace bravik::platform {

class Directory {
public:
    explicit Directory(DIR* dir) : m_dir(dir) {}
    ~Directory() {
        if (m_dir) {
            closedir(m_dir);
        }
    }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    DIR* get() const { return m_dir; }

private:
    DIR* m_dir;
};

}  // namespace bravik::platform
