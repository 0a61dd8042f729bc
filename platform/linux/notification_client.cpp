// notification_client.cpp - the notification entries with the wake-up of a running service, and
// the start of the service when none runs.
#include "platform/notification_client.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "common/faults.h"
#include "common/file_descriptor.h"
#include "common/locale.h"
#include "platform/detached_process.h"
#include "platform/notification_socket.h"
#include "platform/user_folders.h"

namespace bravik::platform {
namespace {

// How long a service that holds the instance lock may take to listen.
constexpr std::chrono::seconds kStartPatience{3};

// Creates the folder of the database when it is missing; the last folder is the user's alone.
std::string withFolder(std::string databasePath) {
    const std::filesystem::path folder = std::filesystem::path(databasePath).parent_path();
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder.parent_path(), error);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            throw faults::W32Fault::lastError();
        }
    }
    return databasePath;
}

// A running service reads the entries again; one that is not running reads them when it starts.
// The announcement is only a hint, so nothing about it can fail a change that was stored.
void announceChange() {
    try {
        sendToNotificationService(kEntriesChangedMessage);
    } catch (const faults::Fault&) {
    }
}

}  // namespace

NotificationClient::NotificationClient(std::string databasePath)
    : m_store(withFolder(std::move(databasePath))) {}

std::string NotificationClient::defaultPath() {
    const std::string data = applicationDataFolder();
    if (data.empty()) {
        throw faults::W32Fault::fromSystemError(ENOENT);
    }
    return data + "/bravik/notifications.db";
}

std::vector<NotificationEntry> NotificationClient::list() const {
    return m_store.list();
}

std::int64_t NotificationClient::addTime(const LocalDateTime& start, std::string_view program,
                                         std::string_view commandLine) {
    const std::int64_t handle = m_store.addTime(start, program, commandLine, std::time(nullptr));
    announceChange();
    return handle;
}

std::int64_t NotificationClient::addInstant(std::time_t instant, std::string_view program,
                                            std::string_view commandLine) {
    const std::int64_t handle = m_store.addInstant(instant, program, commandLine);
    announceChange();
    return handle;
}

std::int64_t NotificationClient::addEvent(int event, std::string_view program,
                                          std::string_view commandLine) {
    const std::int64_t handle = m_store.addEvent(event, program, commandLine);
    announceChange();
    return handle;
}

bool NotificationClient::clear(std::int64_t handle) {
    const bool cleared = m_store.clear(handle);
    if (cleared) {
        announceChange();
    }
    return cleared;
}

void removePreviousNotifications(NotificationClient& client, std::string_view modulePath) {
    for (const NotificationEntry& entry : client.list()) {
        if (!locale::equalsIgnoreCase(entry.program, modulePath)) {
            continue;
        }
        try {
            client.clear(entry.handle);
        } catch (const faults::Fault&) {
            // As with an entry that cannot be read, the others are still cleared.
        }
    }
}

std::string serviceProgramPath() {
    if (const char* configured = std::getenv("BRAVIK_NOTIFYD"); configured && *configured) {
        return configured;
    }
    return std::filesystem::path(modulePath()).parent_path() / "bravik-notifyd";
}

void ensureServiceRunning() {
    if (isNotificationServiceListening()) {
        return;
    }
    const std::string lockPath = runtimeFolder() + "/notifyd-start.lock";
    files::FileDescriptor lock(
        open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.get() < 0) {
        throw faults::W32Fault::lastError();
    }
    // Blocks while another caller starts the service; it then listens, and this caller is done.
    while (flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            throw faults::W32Fault::lastError();
        }
    }
    if (isNotificationServiceListening()) {
        return;
    }
    // Started without --foreground, the service forks its daemon and exits once the daemon
    // listens (or another service turned out to run), so waiting for it is waiting for that.
    const std::string program = serviceProgramPath();
    const std::string args[] = {program};
    const pid_t pid = startDetached(program, args, ErrorOutput::Inherit);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            throw faults::W32Fault::lastError();
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw faults::Fault(program + " did not start");
    }
    // The launcher also succeeds when it finds another service holding the instance lock (one
    // that the service manager started a moment ago, say); that one binds its socket right
    // after taking the lock.
    const auto deadline = std::chrono::steady_clock::now() + kStartPatience;
    while (!isNotificationServiceListening()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            throw faults::Fault(program + " runs but does not listen on " +
                                notificationSocketPath());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace bravik::platform
