// task_changes.h - every change of a task that the console and bravikctl make (create, update
// with rename, enable, disable, delete), each one operation whose steps run in the order stated
// here, and the checks of a name that a task is given.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/faults.h"
#include "common/resource_module.h"
#include "taskdoc/task_document.h"
#include "taskdoc/task_store.h"

namespace bravik::editing {

// Why a name cannot be given to a task that is created or renamed. A task's name is its file
// name without the suffix, so "/" would put the file into another folder and a NUL would end the
// path early; a control character would break the one line per task of every listing; and a
// name whose file name has more bytes than the folder's file system allows cannot be written.
enum class NameFault { None, Empty, HoldsSlash, HoldsNul, HoldsControl, TooLong };

struct NameCheck {
    NameFault fault = NameFault::None;
    // The most bytes a task name may have in the tasks folder; set with TooLong.
    std::size_t maxBytes = 0;

    explicit operator bool() const { return fault == NameFault::None; }
};

// The checks, in this order: empty; "/"; NUL; a control character (U+0001-U+001F, U+007F-U+009F);
// more bytes than the tasks folder's file system allows in its longer file name, the disabled
// one (platform::maxFileNameBytes, asked where the folder is or would be). Nothing is written.
NameCheck checkNewTaskName(taskdoc::TaskStore& store, std::string_view name);

// The refusal of a failed check, worded by the console's strings (190, 273, 274, 186, 187).
faults::MessageFault nameRefusal(const NameCheck& check);

// A task name that names no task; worded by the console's string 185, "no task or alarm named
// 'NAME'".
class NoSuchTask : public faults::MessageFault {
public:
    explicit NoSuchTask(std::string_view name);
};

// Whether a change may replace the tasks that have the new name.
enum class Replacing { No, SameNameTasks };

enum class StateChange { Changed, AlreadyInState, NoSuchTask };

// The changes of the tasks folder. Every operation that is given a new name checks it first
// (checkNewTaskName) and throws its nameRefusal before anything is written. A typed name that
// stands for an existing task is resolved by the store's one rule (TaskStore::findTask). Failures
// are the store's faults unless said otherwise. Holds the store by reference.
class TaskChanges {
public:
    explicit TaskChanges(taskdoc::TaskStore& store) : m_store(store) {}

    // Whether files can be written into the tasks folder, or into the folder where it would be
    // made; asked before a change so that the user can still correct it.
    bool canWriteTasksFolder();

    // A new task, in this order:
    //   1. the name is checked;
    //   2. with Replacing::No, a name that another task has (sameTaskName) throws W32Fault EEXIST;
    //   3. the tasks folder is made when it is missing, and W32Fault EACCES is thrown when it
    //      cannot be written (canWriteTasksFolder);
    //   4. with Replacing::SameNameTasks, every task of the same name is deleted;
    //   5. the document is written atomically as the file of name in state.
    void create(std::string_view name, taskdoc::TaskState state,
                const taskdoc::TaskDocument& document, Replacing replacing);

    // An edited task, the file of oldName in state as the list holds it, in this order:
    //   1. a new name (any change, one of letter case only too) is checked;
    //   2. a vanished file throws NoSuchTask, a folder that cannot be written W32Fault EACCES;
    //   3. a changed document (not null) is written over the task's file;
    //   4. with a new name: with Replacing::SameNameTasks every other task of the new name is
    //      deleted (else one throws W32Fault EEXIST), then the file is renamed; a change of
    //      letter case only renames the file and deletes nothing.
    void update(std::string_view oldName, taskdoc::TaskState state, std::string_view newName,
                const taskdoc::TaskDocument* changed, Replacing replacing);

    // Resolves the name, then renames the task's file to the state's suffix. A task that has
    // files in both states throws W32Fault EEXIST either way.
    StateChange setEnabled(std::string_view name, taskdoc::TaskState state);

    // Resolves the name, then deletes the task's files. False when no task has the name.
    bool remove(std::string_view name);

private:
    void checkName(std::string_view name);
    void requireWritableFolder();
    // Deletes the tasks of name except keep (exactly spelled); with Replacing::No, throws EEXIST
    // when there is one.
    void clearName(std::string_view name, std::string_view keep, Replacing replacing);

    taskdoc::TaskStore& m_store;
};

}  // namespace bravik::editing
