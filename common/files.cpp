// files.cpp - an owned file descriptor, and reading a whole file.
#include "common/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/faults.h"

namespace bravik::files {

FileDescriptor::~FileDescriptor() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

int FileDescriptor::close() {
    // close(2): the descriptor is released even when close fails, so it is never closed twice.
    const int result = ::close(m_fd);
    m_fd = -1;
    return result == 0 ? 0 : errno;
}

std::string readFile(const std::string& path) {
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        throw faults::W32Fault::lastError();
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count > 0) {
            content.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0) {
            return content;
        } else if (errno != EINTR) {
            // A folder opens but does not read (EISDIR).
            throw faults::W32Fault::lastError();
        }
    }
}

}  // namespace bravik::files
