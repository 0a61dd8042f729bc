// task_changes.cpp - the changes of the tasks folder and the checks of a new name.
#include "editing/task_changes.h"

#include <cerrno>

#include "platform/file_system.h"
#include "resources/bravikmc_ids.h"
#include "taskdoc/task_name.h"

namespace bravik::editing {
namespace {

using namespace resources::ids;

// The longer of a task's two file names adds this to its name.
constexpr std::string_view kLongestSuffix = ".task.disabled";

// C0 controls and DEL as single bytes, C1 controls as their two-byte UTF-8 form (C2 80-C2 9F).
bool holdsControlCharacter(std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Where char is signed, bytes from 0x80 up are negative and would all pass the test for
        // being below 0x20, so accented letters would count as controls.
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
        // A lone byte from 0x80 to 0x9F is not tested, since it also occurs inside ordinary
        // characters: C3 80 is a letter. Only after C2 does it mean a control; C2 A0, the no-break
        // space, is allowed.
        if (byte == 0xC2 && i + 1 < name.size()) {
            const auto next = static_cast<unsigned char>(name[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

NameCheck checkNewTaskName(taskdoc::TaskStore& store, std::string_view name) {
    switch (taskdoc::checkTaskName(name)) {
        case taskdoc::TaskNameFault::Empty:
            return {NameFault::Empty};
        case taskdoc::TaskNameFault::HoldsSlash:
            return {NameFault::HoldsSlash};
        case taskdoc::TaskNameFault::HoldsNul:
            return {NameFault::HoldsNul};
        case taskdoc::TaskNameFault::None:
            break;
    }
    if (holdsControlCharacter(name)) {
        return {NameFault::HoldsControl};
    }
    const std::size_t limit = platform::maxFileNameBytes(store.tasksFolder());
    // The limit is in bytes, not characters. With 255 bytes for a file name, the 14 of the suffix
    // leave 241. The comparison keeps the unsigned subtraction from wrapping when the limit is
    // shorter than the suffix.
    const std::size_t maxBytes = limit > kLongestSuffix.size() ? limit - kLongestSuffix.size() : 0;
    if (name.size() > maxBytes) {
        return {NameFault::TooLong, maxBytes};
    }
    return {};
}

faults::MessageFault nameRefusal(const NameCheck& check) {
    switch (check.fault) {
        case NameFault::Empty:
            return faults::MessageFault(bravikmc::kEmptyTaskName);
        case NameFault::HoldsSlash:
            return faults::MessageFault(shared::kBadTaskName);
        case NameFault::HoldsNul:
            return faults::MessageFault(shared::kTaskNameWithNul);
        case NameFault::HoldsControl:
            return faults::MessageFault(bravikmc::kTaskNameWithControl);
        case NameFault::TooLong:
        // None shares the path of TooLong, so callers must pass only a failed check, as checkName
        // does.
        case NameFault::None:
            break;
    }
    return faults::MessageFault(bravikmc::kTaskNameTooLong, {std::to_string(check.maxBytes)});
}

NoSuchTask::NoSuchTask(std::string_view name)
    : faults::MessageFault(bravikmc::kNoSuchTask, {std::string(name)}) {}

bool TaskChanges::canWriteTasksFolder() {
    return platform::canCreateFilesIn(m_store.tasksFolder());
}

void TaskChanges::checkName(std::string_view name) {
    if (const NameCheck check = checkNewTaskName(m_store, name); !check) {
        throw nameRefusal(check);
    }
}

void TaskChanges::requireWritableFolder() {
    // Testing before the first write or deletion means a folder without write permission is
    // reported with no task file touched.
    if (!canWriteTasksFolder()) {
        throw faults::W32Fault::fromSystemError(EACCES);
    }
}

void TaskChanges::clearName(std::string_view name, std::string_view keep, Replacing replacing) {
    for (const std::string& task : m_store.sameNameTasks(name)) {
        // The task named by keep survives, which lets a rename that changes only letter case pass
        // over the task itself. create passes an empty keep, so there every task of the same name
        // counts.
        if (task == keep) {
            continue;
        }
        // Without replacing, the first match throws, so this call has deleted nothing by then.
        if (replacing == Replacing::No) {
            throw faults::W32Fault::fromSystemError(EEXIST);
        }
        m_store.deleteTaskFiles(task);
    }
}

void TaskChanges::create(std::string_view name, taskdoc::TaskState state,
                         const taskdoc::TaskDocument& document, Replacing replacing) {
    checkName(name);
    // This early test refuses a taken name before the folder is created. clearName tests again,
    // which also catches a task that appeared in between.
    if (replacing == Replacing::No && !m_store.sameNameTasks(name).empty()) {
        throw faults::W32Fault::fromSystemError(EEXIST);
    }
    // The folder has to exist before it can be tested for writing.
    m_store.ensureTasksFolder();
    requireWritableFolder();
    // Old tasks are cleared before the save; in the other order the new file would itself be found
    // under this name and deleted.
    clearName(name, {}, replacing);
    document.save(m_store.taskFilePath(name, state));
}

void TaskChanges::update(std::string_view oldName, taskdoc::TaskState state,
                         std::string_view newName, const taskdoc::TaskDocument* changed,
                         Replacing replacing) {
    // The comparison is exact, so a change of letter case is a rename. A name left as it was is
    // not checked, so a task whose name would be refused today can still be edited.
    const bool renamed = newName != oldName;
    if (renamed) {
        checkName(newName);
    }
    const auto file = m_store.taskFile(oldName, state);
    if (!file) {
        throw NoSuchTask(oldName);
    }
    requireWritableFolder();
    // A null document means only the name changes. New content is saved under the old name first,
    // and the move below then carries it to the new one.
    if (changed) {
        changed->save(m_store.filePath(*file));
    }
    if (!renamed) {
        return;
    }
    // The task itself is of the same name when only the letter case changes; it stays.
    clearName(newName, oldName, replacing);
    const taskdoc::MoveResult moved = m_store.moveTaskFile(oldName, newName, state);
    if (!moved) {
        throw faults::W32Fault::fromSystemError(moved.error);
    }
}

StateChange TaskChanges::setEnabled(std::string_view name, taskdoc::TaskState state) {
    const auto file = m_store.findTask(name);
    if (!file) {
        return StateChange::NoSuchTask;
    }
    if (file->state == state) {
        // Both files of the task exist (copied in by hand): the other one cannot take this
        // state's name, which the store reports as EEXIST.
        const auto other = state == taskdoc::TaskState::Enabled ? taskdoc::TaskState::Disabled
                                                                : taskdoc::TaskState::Enabled;
        if (m_store.taskFile(file->taskName, other)) {
            m_store.setTaskFileEnabled(file->taskName, state);
        }
        return StateChange::AlreadyInState;
    }
    // The store is given the name it found, not the caller's spelling.
    m_store.setTaskFileEnabled(file->taskName, state);
    return StateChange::Changed;
}

bool TaskChanges::remove(std::string_view name) {
    const auto file = m_store.findTask(name);
    // A missing task is an ordinary false here, whereas update throws NoSuchTask.
    if (!file) {
        return false;
    }
    m_store.deleteTaskFiles(file->taskName);
    return true;
}

}  // namespace bravik::editing
