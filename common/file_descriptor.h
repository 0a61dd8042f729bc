// file_descriptor.h - an owned file descriptor, reading a whole file, and the folder of a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/faults.h"

namespace bravik::files {

// Owns a file descriptor; close() reports the error that a plain destructor would swallow.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;

    int get() const { return m_fd; }

    // Gives up ownership: the descriptor is returned and no longer closed here.
    int release() noexcept;

    // 0, or the errno of the failed close. A failure here can be the first report of a failed
    // write (NFS, quota).
    int close();

private:
    int m_fd = -1;
};

// A file that readFile refuses although the system could read it: a system-error fault whose
// text names the file, so that a log line says which file of a folder was skipped.
class RefusedFile : public faults::W32Fault {
public:
    RefusedFile(int systemError, std::string text);
};

// Documents, scheme files and resource files are small; a bigger one is a mistake or an attack.
inline constexpr std::size_t kDefaultReadLimit = 4 * 1024 * 1024;

// Opens a file for reading, following a link, without blocking: a FIFO or a device never makes
// the caller wait. It must be a regular file; its size goes to *size when size is given. Throws
// W32Fault with the failing call's error (a missing file is ENOENT), or RefusedFile: EISDIR for
// a folder, EINVAL for any other file that is not a regular one (a FIFO, a device, a socket).
FileDescriptor openRegularFile(const std::string& path, std::uintmax_t* size = nullptr);

// The whole content of a file, following a link. The file is opened without blocking, so a FIFO
// or a device never makes the caller wait, and it must be a regular file of at most limit bytes.
// Throws W32Fault with the failing call's error (a missing file is ENOENT), or RefusedFile:
// EISDIR for a folder, EINVAL for any other file that is not a regular one (a FIFO, a device, a
// socket), EFBIG for a file above limit.
std::string readFile(const std::string& path, std::size_t limit = kDefaultReadLimit);

// The folder that holds path: "a/b" -> "a", "/x" -> "/", "x" -> ".". Slashes at the end of the
// folder part are dropped ("a//b" -> "a").
std::string folderOf(std::string_view path);

}  // namespace bravik::files
