// file_descriptor.cpp - an owned file descriptor, reading a whole file, and the folder of a path.
#include "common/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace bravik::files {

FileDescriptor::~FileDescriptor() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = other.release();
    }
    return *this;
}

int FileDescriptor::release() noexcept {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

int FileDescriptor::close() {
    if (m_fd < 0) {
        return 0;
    }
    // close(2): the descriptor is released even when close fails, so it is never closed twice.
    const int result = ::close(m_fd);
    m_fd = -1;
    return result == 0 ? 0 : errno;
}

RefusedFile::RefusedFile(int systemError, std::string text)
    : W32Fault(faults::codeFromSystemError(systemError)) {
    m_narrowText = std::move(text);
}

FileDescriptor openRegularFile(const std::string& path, std::uintmax_t* size) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, and a device
    // could wait for ever. It makes no difference to reading a regular file.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        throw faults::W32Fault::lastError();
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        throw faults::W32Fault::lastError();
    }
    if (S_ISDIR(status.st_mode)) {
        throw RefusedFile(EISDIR, "\"" + path + "\" is a folder, not a file.");
    }
    if (!S_ISREG(status.st_mode)) {
        throw RefusedFile(EINVAL, "\"" + path + "\" is not a regular file.");
    }
    if (size) {
        *size = static_cast<std::uintmax_t>(status.st_size);
    }
    return fd;
}

std::string readFile(const std::string& path, std::size_t limit) {
    std::uintmax_t size = 0;
    const FileDescriptor fd = openRegularFile(path, &size);
    const auto tooBig = [&path, limit] {
        return RefusedFile(EFBIG,
                           "\"" + path + "\" is larger than " + std::to_string(limit) + " bytes.");
    };
    if (size > limit) {
        throw tooBig();
    }
    std::string content;
    content.reserve(static_cast<std::size_t>(size));
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count > 0) {
            // The file may grow while it is read; the limit holds for what is read.
            if (content.size() + static_cast<std::size_t>(count) > limit) {
                throw tooBig();
            }
            content.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0) {
            return content;
        } else if (errno != EINTR) {
            throw faults::W32Fault::lastError();
        }
    }
}

std::string folderOf(std::string_view path) {
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return ".";
    }
    while (slash > 0 && path[slash - 1] == '/') {
        --slash;
    }
    return slash == 0 ? std::string("/") : std::string(path.substr(0, slash));
}

}  // namespace bravik::files
