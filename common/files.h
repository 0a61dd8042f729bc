// files.h - an owned file descriptor, and reading a whole file.
#pragma once

#include <string>

namespace bravik::files {

// Owns a file descriptor; close() reports the error that a plain destructor would swallow.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }

    // 0, or the errno of the failed close. A failure here can be the first report of a failed
    // write (NFS, quota).
    int close();

private:
    int m_fd;
};

// The whole content of a file. Throws faults::W32Fault with the failing call's error (a missing
// file is ENOENT, a folder EISDIR).
std::string readFile(const std::string& path);

}  // namespace bravik::files
