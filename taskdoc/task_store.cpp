// task_store.cpp - task file names and operations on the tasks folder.
#include "taskdoc/task_store.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <unordered_set>

#include "common/faults.h"
#include "common/file_descriptor.h"
#include "common/message_format.h"
#include "common/settings.h"
#include "common/text.h"
#include "platform/file_system.h"
#include "platform/user_folders.h"
#include "resources/shared_ids.h"
#include "taskdoc/task_name.h"

namespace bravik::taskdoc {

namespace {

using namespace resources::ids::shared;

constexpr std::string_view kEnabledSuffix = ".task";
constexpr std::string_view kDisabledSuffix = ".task.disabled";
constexpr std::string_view kAlarmTemplateName = "alarm.tmpl";
// The documents folder's templates folder when the user has none: one name in every language, so
// that a template written in one is found in all.
constexpr std::string_view kTemplatesFolderName = "Templates";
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

// The store lists a file ".task" as a task with an empty name, so only the names that would make
// a wrong path are refused here.
void refuseBadName(std::string_view name) {
    switch (checkTaskName(name)) {
        case TaskNameFault::HoldsSlash:
            throw faults::MessageFault(kBadTaskName);
        case TaskNameFault::HoldsNul:
            throw faults::MessageFault(kTaskNameWithNul);
        case TaskNameFault::None:
        case TaskNameFault::Empty:
            break;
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

// The folded names of a folder listing (taskNameKey): the names that a new file must not take, so
// that no two names in the folder are the same task's.
class FoldedNames {
public:
    explicit FoldedNames(const std::vector<platform::FolderEntry>& entries) {
        for (const auto& entry : entries) {
            m_names.insert(taskNameKey(entry.name));
        }
    }
    bool contains(std::string_view fileName) const {
        return m_names.count(taskNameKey(fileName)) != 0;
    }

private:
    std::unordered_set<std::string> m_names;
};

// A task is the files whose task name is exactly its name: "a.task" and "A.task" are two tasks,
// and each operation acts on one of them. Only the suffix is compared without regard to case.
bool isFileOf(const platform::FolderEntry& entry, std::string_view name, TaskState state) {
    if (entry.isDirectory) {
        return false;
    }
    const auto parsed = TaskStore::parseTaskFileName(entry.name);
    return parsed && parsed->state == state && parsed->name == name;
}

// The name as the folder spells it: itself when a file of it exists, else the first task of the
// same name (sameTaskName; an enabled one before a disabled one), else name unchanged.
std::string spellingInFolder(const std::string& folder, std::string_view name,
                             const std::vector<platform::FolderEntry>& entries) {
    for (const TaskState state : {TaskState::Enabled, TaskState::Disabled}) {
        if (platform::queryAttributes(joinPath(folder, fileNameOf(name, state))) == 0) {
            return std::string(name);
        }
    }
    for (const TaskState state : {TaskState::Enabled, TaskState::Disabled}) {
        for (const auto& entry : entries) {
            if (entry.isDirectory) {
                continue;
            }
            const auto parsed = TaskStore::parseTaskFileName(entry.name);
            if (parsed && parsed->state == state && sameTaskName(parsed->name, name)) {
                return parsed->name;
            }
        }
    }
    return std::string(name);
}

// The file of the task in the state: "name.task" when it exists as written, else a file whose
// suffix differs in case ("name.TASK"), else "name.task" (which then does not exist).
std::string existingFileName(const std::string& folder, std::string_view name, TaskState state,
                             const std::vector<platform::FolderEntry>& entries) {
    std::string fileName = fileNameOf(name, state);
    if (platform::queryAttributes(joinPath(folder, fileName)) == 0) {
        return fileName;
    }
    for (const auto& entry : entries) {
        if (isFileOf(entry, name, state)) {
            return entry.name;
        }
    }
    return fileName;
}

}  // namespace

TaskStore::TaskStore(const settings::Reader& settings) : m_settings(settings) {}

const std::string& TaskStore::tasksFolder() {
    if (!m_tasksFolder) {
        auto configured = settings::readString(
            m_settings, settings::Hive::LocalMachine, settings::kBravikKey, settings::kTasksFolder,
            kTasksFolderBufferBytes, settings::TypeRule::MustBeString);
        // An empty value would put every task file into the root folder, and a relative one into
        // whatever folder the program was started in.
        if (configured && configured->starts_with('/')) {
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
    platform::createFolder(tasksFolder(), platform::IfExists::Ok);
}

std::string TaskStore::pathOf(std::string_view fileName) {
    return joinPath(tasksFolder(), fileName);
}

std::string TaskStore::taskFilePath(std::string_view name, TaskState state) {
    refuseBadName(name);
    return pathOf(fileNameOf(name, state));
}

std::optional<TaskFileName> TaskStore::parseTaskFileName(std::string_view fileName) {
    // The suffixes are ASCII, so their lengths and the name before them are the same counted in
    // bytes as in UTF-16 code units; "longer than the disabled suffix" means a name is left.
    if (text::endsWithIgnoringAsciiCase(fileName, kEnabledSuffix)) {
        return TaskFileName{
            std::string(fileName.substr(0, fileName.size() - kEnabledSuffix.size())),
            TaskState::Enabled};
    }
    if (fileName.size() > kDisabledSuffix.size() &&
        text::endsWithIgnoringAsciiCase(fileName, kDisabledSuffix)) {
        return TaskFileName{
            std::string(fileName.substr(0, fileName.size() - kDisabledSuffix.size())),
            TaskState::Disabled};
    }
    return std::nullopt;
}

std::vector<TaskFile> TaskStore::enumerateTaskFiles() {
    const std::string& folder = tasksFolder();
    const auto entries = listOrNothing(folder);
    std::unordered_set<std::string> enabledNames;
    for (const auto& entry : entries) {
        const auto parsed = entry.isDirectory ? std::nullopt : parseTaskFileName(entry.name);
        if (parsed && parsed->state == TaskState::Enabled) {
            enabledNames.insert(parsed->name);
        }
    }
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
            // Both files of one task may exist when files were copied in by hand; the enabled
            // one wins, so the list and the scheduler, which sees only enabled files, agree. The
            // twin is the same task's file, of exactly the same name: "A.task" is not the twin
            // of "a.task.disabled".
            const int error = platform::queryAttributes(
                joinPath(folder, fileNameOf(parsed->name, TaskState::Enabled)));
            if (error != ENOENT || enabledNames.count(parsed->name) != 0) {
                continue;
            }
        }
        files.push_back({entry.name, std::move(parsed->name), parsed->state});
    }
    return files;
}

std::vector<TaskFile> TaskStore::enabledTaskFiles(MissingFolder missing) {
    std::vector<platform::FolderEntry> entries;
    try {
        entries = platform::listFolder(tasksFolder());
    } catch (const faults::W32Fault& fault) {
        if (fault.systemError() != ENOENT || missing == MissingFolder::IsAnError) {
            throw;
        }
    }
    std::vector<TaskFile> files;
    for (auto& entry : entries) {
        auto parsed = entry.isDirectory ? std::nullopt : parseTaskFileName(entry.name);
        if (parsed && parsed->state == TaskState::Enabled) {
            files.push_back({std::move(entry.name), std::move(parsed->name), TaskState::Enabled});
        }
    }
    return files;
}

std::string TaskStore::filePath(const TaskFile& file) {
    return pathOf(file.fileName);
}

std::optional<TaskFile> TaskStore::findTask(std::string_view name) {
    const std::string task = existingTaskName(name);
    for (auto& file : enumerateTaskFiles()) {
        if (file.taskName == task) {
            return std::move(file);
        }
    }
    return std::nullopt;
}

std::optional<TaskFile> TaskStore::taskFile(std::string_view name, TaskState state) {
    refuseBadName(name);
    const std::string& folder = tasksFolder();
    const auto entries = listOrNothing(folder);
    std::string fileName = existingFileName(folder, name, state, entries);
    if (platform::queryAttributes(joinPath(folder, fileName)) != 0) {
        return std::nullopt;
    }
    return TaskFile{std::move(fileName), std::string(name), state};
}

std::vector<std::string> TaskStore::sameNameTasks(std::string_view name) {
    refuseBadName(name);
    std::vector<std::string> names;
    for (auto& file : enumerateTaskFiles()) {
        if (sameTaskName(file.taskName, name) &&
            std::find(names.begin(), names.end(), file.taskName) == names.end()) {
            names.push_back(std::move(file.taskName));
        }
    }
    const auto meant = std::find(names.begin(), names.end(), existingTaskName(name));
    if (meant != names.end()) {
        std::rotate(names.begin(), meant, meant + 1);
    }
    return names;
}

bool TaskStore::isTaskNameFree(std::string_view name) {
    refuseBadName(name);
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
        refuseBadName(*name);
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

std::string TaskStore::existingTaskName(std::string_view name) {
    refuseBadName(name);
    const std::string& folder = tasksFolder();
    return spellingInFolder(folder, name, listOrNothing(folder));
}

void TaskStore::deleteTaskFiles(std::string_view name) {
    refuseBadName(name);
    const std::string& folder = tasksFolder();
    const auto entries = listOrNothing(folder);
    const std::string task = spellingInFolder(folder, name, entries);
    for (const TaskState state : {TaskState::Enabled, TaskState::Disabled}) {
        platform::removeFileIfPresent(
            joinPath(folder, existingFileName(folder, task, state, entries)));
    }
}

void TaskStore::setTaskFileEnabled(std::string_view name, TaskState state) {
    refuseBadName(name);
    const std::string& folder = tasksFolder();
    const auto entries = listOrNothing(folder);
    const std::string task = spellingInFolder(folder, name, entries);
    const std::string from = existingFileName(folder, task, otherState(state), entries);
    const std::string to = fileNameOf(task, state);
    for (const auto& entry : entries) {
        if (entry.name != from && isFileOf(entry, task, state)) {
            throw faults::W32Fault::fromSystemError(EEXIST);
        }
    }
    platform::renameNoReplace(joinPath(folder, from), joinPath(folder, to));
}

MoveResult TaskStore::moveTaskFile(std::string_view oldName, std::string_view newName,
                                   TaskState state) {
    refuseBadName(oldName);
    refuseBadName(newName);
    const std::string& folder = tasksFolder();
    const auto entries = listOrNothing(folder);
    const std::string task = spellingInFolder(folder, oldName, entries);
    const std::string from = existingFileName(folder, task, state, entries);
    const std::string to = fileNameOf(newName, state);
    const std::string foldedTo = taskNameKey(to);
    for (const auto& entry : entries) {
        if (entry.name != from && taskNameKey(entry.name) == foldedTo) {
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

std::optional<std::string> TaskStore::alarmTemplatePath(AccessMode mode,
                                                        std::string_view templatesFolderName) {
    const bool writing = mode == AccessMode::Writing;
    if (!m_alarmTemplatePath) {
        // Reading looks where writing puts the template, so that it is found again in every
        // later process; only the folders are not created for it.
        std::string folder = platform::templatesFolder(platform::Create::No);
        if (folder.empty()) {
            const std::string documents = platform::documentsFolder(
                writing ? platform::Create::IfMissing : platform::Create::No);
            if (documents.empty()) {
                if (!writing) {
                    return std::nullopt;
                }
                throw faults::MessageFault(kNoDocumentsFolder);
            }
            folder = joinPath(documents, kTemplatesFolderName);
            if (text::utf16Length(folder) > kMaxPathUnits) {
                if (!writing) {
                    return std::nullopt;
                }
                throw faults::W32Fault(kBadPathName);
            }
            // Earlier versions named the folder in the interface language; a template written
            // there stays the one in use until one is written to the fixed folder.
            const std::string translated = joinPath(documents, templatesFolderName);
            if (platform::queryAttributes(joinPath(folder, kAlarmTemplateName)) != 0 &&
                platform::queryAttributes(joinPath(translated, kAlarmTemplateName)) == 0 &&
                text::utf16Length(translated) <= kMaxPathUnits) {
                folder = translated;
            }
        }
        m_alarmTemplatePath = joinPath(folder, kAlarmTemplateName);
    }
    // The path may have been made for reading, when its folder need not exist; a template is
    // written into it now, so the folder must be there (XDG_TEMPLATES_DIR may name a folder
    // that nobody has made yet).
    if (writing) {
        platform::createFolderWithParents(files::folderOf(*m_alarmTemplatePath));
    }
    return m_alarmTemplatePath;
}

}  // namespace bravik::taskdoc
