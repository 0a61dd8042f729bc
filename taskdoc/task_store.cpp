// task_store.cpp - task file names and operations on the tasks folder.
#include "taskdoc/task_store.h"

#include <cerrno>
#include <cstddef>
#include <unordered_set>

#include "common/faults.h"
#include "common/locale.h"
#include "common/message_format.h"
#include "common/resource_module.h"
#include "common/settings.h"
#include "common/text.h"
#include "platform/file_system.h"
#include "platform/user_folders.h"
#include "resources/shared_ids.h"

namespace bravik::taskdoc {

namespace {

constexpr unsigned kNoDocumentsFolderString = resources::ids::shared::kNoDocumentsFolder;
constexpr unsigned kTemplatesString = resources::ids::shared::kTemplates;
constexpr unsigned kBadTaskNameString = resources::ids::shared::kBadTaskName;

constexpr std::string_view kEnabledSuffix = ".task";
constexpr std::string_view kDisabledSuffix = ".task.disabled";
constexpr std::string_view kAlarmTemplateName = "alarm.tmpl";
constexpr std::string_view kDefaultTasksFolderName = "Bravik Tasks";
constexpr std::size_t kTasksFolderBufferBytes = 550;
constexpr std::size_t kMaxPathUnits = 260;
constexpr faults::FaultCode kPathNotFound = 0x80070003;
constexpr faults::FaultCode kBadPathName = 0x800700A1;

std::string_view suffixOf(TaskState state) {
    return state == TaskState::Enabled ? kEnabledSuffix : kDisabledSuffix;
}

TaskState otherState(TaskState state) {
    return state == TaskState::Enabled ? TaskState::Disabled : TaskState::Enabled;
}

std::string fileNameOf(std::string_view name, TaskState state) {
    std::string fileName(name);
    fileName += suffixOf(state);
    return fileName;
}

bool endsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != suffix[i]) {
            return false;
        }
    }
    return true;
}

// "/" would put the file into another folder, and a NUL would end the path early.
void checkTaskName(std::string_view name) {
    if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
        throw faults::Fault(resources::loadString(kBadTaskNameString));
    }
}

std::string joinPath(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

// A listing is used to find names that differ only in case; when there is none, only the exact
// names are seen, which is what the folder's own lookups see.
std::vector<platform::FolderEntry> listOrNothing(const std::string& folder) {
    try {
        return platform::listFolder(folder);
    } catch (const faults::W32Fault&) {
        return {};
    }
}

// The case-folded names of a folder listing.
class FoldedNames {
public:
    explicit FoldedNames(const std::vector<platform::FolderEntry>& entries) {
        for (const auto& entry : entries) {
            m_names.insert(locale::foldCase(entry.name));
        }
    }
    bool contains(std::string_view fileName) const {
        return m_names.count(locale::foldCase(fileName)) != 0;
    }

private:
    std::unordered_set<std::string> m_names;
};

// The spelling under which fileName exists in the listing: itself when it exists as written,
// else the first entry that differs only in case, else fileName unchanged.
std::string existingSpelling(const std::string& folder, const std::string& fileName,
                             const std::vector<platform::FolderEntry>& entries) {
    if (platform::queryAttributes(joinPath(folder, fileName)) == 0) {
        return fileName;
    }
    for (const auto& entry : entries) {
        if (locale::equalsIgnoreCase(entry.name, fileName)) {
            return entry.name;
        }
    }
    return fileName;
}

void removeUnlessMissing(const std::string& path) {
    try {
        platform::removeFile(path);
    } catch (const faults::W32Fault& fault) {
        if (fault.systemError() != ENOENT) {
            throw;
        }
    }
}

}  // namespace

TaskStore::TaskStore(const settings::Reader& settings) : m_settings(settings) {}

const std::string& TaskStore::tasksFolder() {
    if (!m_tasksFolder) {
        auto configured = settings::readString(
            m_settings, settings::Hive::LocalMachine, settings::kBravikKey, settings::kTasksFolder,
            kTasksFolderBufferBytes, settings::TypeRule::IgnoreType);
        // An empty value would put every task file into the root folder.
        if (configured && !configured->empty()) {
            m_tasksFolder = std::move(*configured);
        } else {
            const std::string data = platform::applicationDataFolder(platform::Create::IfMissing);
            if (data.empty()) {
                throw faults::W32Fault(kPathNotFound);
            }
            m_tasksFolder = joinPath(data, kDefaultTasksFolderName);
        }
    }
    return *m_tasksFolder;
}

void TaskStore::ensureTasksFolder() {
    try {
        platform::createFolder(tasksFolder());
    } catch (const faults::W32Fault& fault) {
        if (fault.systemError() != EEXIST) {
            throw;
        }
    }
}

std::string TaskStore::pathOf(std::string_view fileName) {
    return joinPath(tasksFolder(), fileName);
}

std::string TaskStore::taskFilePath(std::string_view name, TaskState state) {
    checkTaskName(name);
    return pathOf(fileNameOf(name, state));
}

std::optional<TaskFileName> TaskStore::parseTaskFileName(std::string_view fileName) {
    // The suffixes are ASCII, so their lengths and the name before them are the same counted in
    // bytes as in UTF-16 code units; "longer than the disabled suffix" means a name is left.
    if (endsWithIgnoringAsciiCase(fileName, kEnabledSuffix)) {
        return TaskFileName{
            std::string(fileName.substr(0, fileName.size() - kEnabledSuffix.size())),
            TaskState::Enabled};
    }
    if (fileName.size() > kDisabledSuffix.size() &&
        endsWithIgnoringAsciiCase(fileName, kDisabledSuffix)) {
        return TaskFileName{
            std::string(fileName.substr(0, fileName.size() - kDisabledSuffix.size())),
            TaskState::Disabled};
    }
    return std::nullopt;
}

std::vector<TaskFile> TaskStore::enumerateTaskFiles() {
    const std::string& folder = tasksFolder();
    const auto entries = listOrNothing(folder);
    const FoldedNames folded(entries);
    std::vector<TaskFile> files;
    for (const auto& entry : entries) {
        if (entry.isDirectory) {
            continue;
        }
        auto parsed = parseTaskFileName(entry.name);
        if (!parsed) {
            continue;
        }
        if (parsed->state == TaskState::Disabled) {
            // Both files of one name may exist when files were copied in by hand; the enabled
            // one wins, so the list and the scheduler, which sees only enabled files, agree.
            const std::string_view twin =
                std::string_view(entry.name)
                    .substr(0,
                            entry.name.size() - (kDisabledSuffix.size() - kEnabledSuffix.size()));
            const int error = platform::queryAttributes(joinPath(folder, twin));
            if (error != ENOENT || folded.contains(twin)) {
                continue;
            }
        }
        files.push_back({entry.name, std::move(parsed->name), parsed->state});
    }
    return files;
}

bool TaskStore::isTaskNameFree(std::string_view name) {
    checkTaskName(name);
    const FoldedNames folded(listOrNothing(tasksFolder()));
    for (const TaskState state : {TaskState::Enabled, TaskState::Disabled}) {
        const std::string fileName = fileNameOf(name, state);
        if (platform::queryAttributes(pathOf(fileName)) == 0 || folded.contains(fileName)) {
            return false;
        }
    }
    return true;
}

std::string TaskStore::firstFreeName(std::string_view format) {
    const FoldedNames folded(listOrNothing(tasksFolder()));
    std::string firstName;
    for (int i = 1;; ++i) {
        auto name = resources::formatMessage(format, {i});
        if (!name) {
            throw faults::W32Fault::fromSystemError(EINVAL);
        }
        checkTaskName(*name);
        bool free = true;
        for (const TaskState state : {TaskState::Enabled, TaskState::Disabled}) {
            const std::string fileName = fileNameOf(*name, state);
            free = free && platform::queryAttributes(pathOf(fileName)) != 0 &&
                   !folded.contains(fileName);
        }
        if (free) {
            return std::move(*name);
        }
        // A format without the number (a translation that lost "%1") names one task only.
        if (i == 1) {
            firstName = *name;
        } else if (*name == firstName) {
            throw faults::W32Fault::fromSystemError(EEXIST);
        }
    }
}

void TaskStore::deleteTaskFiles(std::string_view name) {
    checkTaskName(name);
    const std::string& folder = tasksFolder();
    const auto entries = listOrNothing(folder);
    for (const TaskState state : {TaskState::Enabled, TaskState::Disabled}) {
        const std::string fileName = fileNameOf(name, state);
        removeUnlessMissing(joinPath(folder, fileName));
        for (const auto& entry : entries) {
            if (entry.name != fileName && !entry.isDirectory &&
                locale::equalsIgnoreCase(entry.name, fileName)) {
                removeUnlessMissing(joinPath(folder, entry.name));
            }
        }
    }
}

void TaskStore::setTaskFileEnabled(std::string_view name, TaskState state) {
    checkTaskName(name);
    const std::string& folder = tasksFolder();
    const auto entries = listOrNothing(folder);
    const std::string from = existingSpelling(folder, fileNameOf(name, otherState(state)), entries);
    const std::string to = fileNameOf(name, state);
    if (FoldedNames(entries).contains(to)) {
        throw faults::W32Fault::fromSystemError(EEXIST);
    }
    platform::renameNoReplace(joinPath(folder, from), joinPath(folder, to));
}

MoveResult TaskStore::moveTaskFile(std::string_view oldName, std::string_view newName,
                                   TaskState state) {
    checkTaskName(oldName);
    checkTaskName(newName);
    const std::string& folder = tasksFolder();
    const auto entries = listOrNothing(folder);
    const std::string from = existingSpelling(folder, fileNameOf(oldName, state), entries);
    const std::string to = fileNameOf(newName, state);
    for (const auto& entry : entries) {
        if (entry.name != from && locale::equalsIgnoreCase(entry.name, to)) {
            return MoveResult{EEXIST};
        }
    }
    try {
        platform::renameNoReplace(joinPath(folder, from), joinPath(folder, to));
    } catch (const faults::W32Fault& fault) {
        return MoveResult{fault.systemError()};
    }
    return MoveResult{};
}

std::optional<std::string> TaskStore::alarmTemplatePath(AccessMode mode) {
    if (m_alarmTemplatePath) {
        return m_alarmTemplatePath;
    }
    const bool writing = mode == AccessMode::Writing;
    std::string folder =
        platform::templatesFolder(writing ? platform::Create::IfMissing : platform::Create::No);
    if (folder.empty()) {
        if (!writing) {
            return std::nullopt;
        }
        const std::string documents = platform::documentsFolder(platform::Create::IfMissing);
        if (documents.empty()) {
            throw faults::Fault(resources::loadString(kNoDocumentsFolderString));
        }
        folder = joinPath(documents, resources::loadString(kTemplatesString));
        if (text::utf16Length(folder) > kMaxPathUnits) {
            throw faults::W32Fault(kBadPathName);
        }
        try {
            platform::createFolder(folder);
        } catch (const faults::W32Fault& fault) {
            if (fault.systemError() != EEXIST) {
                throw;
            }
        }
    }
    m_alarmTemplatePath = joinPath(folder, kAlarmTemplateName);
    return m_alarmTemplatePath;
}

}  // namespace bravik::taskdoc
