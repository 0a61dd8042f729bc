// user_folders.cpp - XDG base and user directories.
#include "platform/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "common/faults.h"

namespace bravik::platform {
namespace {

// A system error about the runtime folder, with a text that names the folder and says what is
// wrong in place of the system's bare description.
class FolderFault : public faults::W32Fault {
public:
    FolderFault(int error, std::string text) : W32Fault(faults::codeFromSystemError(error)) {
        m_narrowText = std::move(text);
    }
};

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string homeFolder() {
    std::string home = environment("HOME");
    if (home.empty()) {
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
            home = entry->pw_dir;
        }
    }
    return home;
}

// An XDG base variable must hold an absolute path; anything else is ignored (XDG Base Directory
// Specification, "Environment variables").
std::string baseFolder(const char* variable, const char* fallbackBelowHome) {
    const std::string value = environment(variable);
    if (!value.empty() && value.front() == '/') {
        return value;
    }
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/" + fallbackBelowHome;
}

// Creates the folder and its missing parents. Failures are left to whoever uses the folder.
void createFolders(const std::string& path, mode_t mode) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) {
            return;
        }
        if (slash == std::string::npos) {
            return;
        }
    }
}

std::string created(std::string path, Create create) {
    if (create == Create::IfMissing && !path.empty()) {
        createFolders(path, 0755);
    }
    return path;
}

// One entry of user-dirs.dirs, in the only forms xdg-user-dirs writes and reads:
// XDG_NAME_DIR="$HOME/Folder" or XDG_NAME_DIR="/absolute/path", blanks allowed around "=", and
// inside the quotes a backslash taking the next character as it is ("\"" is a quote). Anything
// after the closing quote is ignored. Empty when the file or the entry is missing, or the entry
// has another form (a relative path, for example).
std::string userDirectory(std::string_view entryName) {
    const std::string config = baseFolder("XDG_CONFIG_HOME", ".config");
    if (config.empty()) {
        return {};
    }
    std::ifstream file(config + "/user-dirs.dirs");
    const auto skipBlanks = [](std::string_view& text) {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
            text.remove_prefix(1);
        }
    };
    std::string line;
    std::string result;
    while (std::getline(file, line)) {
        std::string_view rest = line;
        skipBlanks(rest);
        if (!rest.starts_with(entryName)) {
            continue;
        }
        rest.remove_prefix(entryName.size());
        skipBlanks(rest);
        if (!rest.starts_with('=')) {
            continue;
        }
        rest.remove_prefix(1);
        skipBlanks(rest);
        if (!rest.starts_with('"')) {
            continue;
        }
        rest.remove_prefix(1);
        std::string value;
        if (rest.starts_with("$HOME/") || rest.starts_with("$HOME\"")) {
            value = homeFolder();
            if (value.empty()) {
                continue;
            }
            rest.remove_prefix(5);
        } else if (!rest.starts_with('/')) {
            continue;
        }
        while (!rest.empty() && rest.front() != '"') {
            if (rest.front() == '\\' && rest.size() > 1) {
                rest.remove_prefix(1);
            }
            value += rest.front();
            rest.remove_prefix(1);
        }
        result = std::move(value);  // a later entry overrides an earlier one, as a shell reads it
    }
    while (result.size() > 1 && result.back() == '/') {
        result.pop_back();
    }
    return result;
}

}  // namespace

std::string applicationDataFolder(Create create) {
    return created(baseFolder("XDG_DATA_HOME", ".local/share"), create);
}

std::string stateFolder(Create create) {
    return created(baseFolder("XDG_STATE_HOME", ".local/state"), create);
}

std::string configFolder(Create create) {
    return created(baseFolder("XDG_CONFIG_HOME", ".config"), create);
}

std::string documentsFolder(Create create) {
    std::string folder = userDirectory("XDG_DOCUMENTS_DIR");
    if (folder.empty()) {
        const std::string home = homeFolder();
        folder = home.empty() ? std::string() : home + "/Documents";
    }
    return created(std::move(folder), create);
}

std::string templatesFolder(Create create) {
    std::string folder = userDirectory("XDG_TEMPLATES_DIR");
    std::string home = homeFolder();
    while (home.size() > 1 && home.back() == '/') {
        home.pop_back();
    }
    if (folder == home) {
        folder.clear();
    }
    return created(std::move(folder), create);
}

std::string temporaryFolder() {
    std::string folder = environment("TMPDIR");
    if (folder.empty() || folder.front() != '/') {
        folder = "/tmp";
    }
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

std::string runtimeFolder() {
    const std::string base = environment("XDG_RUNTIME_DIR");
    const std::string folder = (!base.empty() && base.front() == '/')
                                   ? base + "/bravik"
                                   : "/tmp/bravik-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        const int error = errno;
        throw FolderFault(error, "cannot make the runtime folder " + folder + ": " +
                                     faults::faultText(faults::W32Fault::fromSystemError(error)));
    }
    // The fallback sits in the shared /tmp, where another user could have made it first: locks
    // and sockets go only into a folder that is ours alone.
    struct stat status {};
    if (lstat(folder.c_str(), &status) != 0) {
        const int error = errno;
        throw FolderFault(error, "cannot look at the runtime folder " + folder + ": " +
                                     faults::faultText(faults::W32Fault::fromSystemError(error)));
    }
    const char* wrong = !S_ISDIR(status.st_mode)      ? "is not a folder"
                        : status.st_uid != getuid()   ? "belongs to another user"
                        : (status.st_mode & 077) != 0 ? "can be entered by other users"
                                                      : nullptr;
    if (wrong) {
        throw FolderFault(EACCES, "the runtime folder " + folder + " " + wrong +
                                      "; it must be a folder of this user's alone (mode 0700)");
    }
    return folder;
}

std::string systemSoundsFolder() {
    return "/usr/share/sounds";
}

std::string modulePath() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length < 0) {
        throw faults::W32Fault::lastError();
    }
    return std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace bravik::platform
