// file_change_watch.cpp - inotify on the folder of the watched file, and stat for what the file
// is.
#include "platform/file_change_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "common/faults.h"
#include "common/file_descriptor.h"

namespace bravik::platform {
namespace {

// Notices changes to one file by watching its folder with inotify, so the file may be missing, or
// be replaced by a rename, without the watch being lost. The constructor splits the path into
// folder and name and makes the first watch. readChanges() then drains the queued events, keeps
// those that concern the name or the folder itself, and makes the watch again once it is gone.
// fileIdentity() is independent of the watch: it gives a string to compare.
constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                  IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                  IN_ONLYDIR;

}  // namespace

FileChangeWatch::FileChangeWatch(std::string path) : m_path(std::move(path)) {
    m_folder = files::folderOf(m_path);
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the name.
    m_name = m_path.substr(m_path.rfind('/') + 1);
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        throw faults::W32Fault::lastError();
    }
    // The result is ignored: a folder that cannot be watched yet is tried again by each
    // readChanges().
    renew();
}

FileChangeWatch::~FileChangeWatch() {
    close(m_fd);
}

// True when a new watch was made.
bool FileChangeWatch::renew() {
    if (m_watch >= 0) {
        return false;
    }
    m_watch = inotify_add_watch(m_fd, m_folder.c_str(), kEvents);
    return m_watch >= 0;
}

bool FileChangeWatch::readChanges() {
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t size = read(m_fd, buffer, sizeof buffer);
        if (size <= 0) {
            if (size < 0 && errno == EINTR) {
                continue;
            }
            break;  // EAGAIN: nothing more waits
        }
        for (ssize_t at = 0; at < size;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            at += static_cast<ssize_t>(sizeof event + event.len);
            if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                // inotify(7): the folder went (or moved), and with it the watch.
                if (event.mask & IN_IGNORED) {
                    m_watch = -1;
                }
                changed = true;
            } else if (event.mask & IN_Q_OVERFLOW) {
                // The queue overflowed and events were lost, perhaps one for this file.
                changed = true;
            } else if (event.len > 0 && m_name == name) {
                changed = true;
            }
        }
    }
    // Changes made while no watch existed left no events, so a new watch counts as a change.
    if (m_watch < 0 && renew()) {
        changed = true;
    }
    return changed;
}

std::string fileIdentity(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return {};
    }
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    std::string identity =
        length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
    for (const auto number :
         {static_cast<long long>(status.st_dev), static_cast<long long>(status.st_ino),
          static_cast<long long>(status.st_size), static_cast<long long>(status.st_mtim.tv_sec),
          static_cast<long long>(status.st_mtim.tv_nsec)}) {
        // A plain file of 5 bytes gives ":dev:inode:5:seconds:nanoseconds"; a link puts its target
        // in front.
        identity += ':' + std::to_string(number);
    }
    return identity;
}

}  // namespace bravik::platform
