// task_store.h - the tasks folder: where it is, how a file name carries a task's name and state,
// and the file operations that create, rename, enable, disable and delete tasks.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bravik::settings {
class Reader;
}

namespace bravik::taskdoc {

// An enabled task's file ends in ".task", a disabled one's in ".task.disabled".
enum class TaskState { Enabled, Disabled };

// What a file name says about its task.
struct TaskFileName {
    std::string name;
    TaskState state = TaskState::Enabled;

    friend bool operator==(const TaskFileName&, const TaskFileName&) = default;
};

// One listed task file: its name as found in the folder, and what that name says.
struct TaskFile {
    std::string fileName;
    std::string taskName;
    TaskState state = TaskState::Enabled;

    friend bool operator==(const TaskFile&, const TaskFile&) = default;
};

enum class AccessMode { Reading, Writing };

// The outcome of TaskStore::moveTaskFile: true when the file was renamed; otherwise error holds
// the system error (errno) of the failed rename, for faults::W32Fault::fromSystemError.
struct MoveResult {
    int error = 0;

    explicit operator bool() const { return error == 0; }
};

// The tasks folder. There is no index: the folder listing is the list of tasks, and a task exists
// exactly as long as one of its two files does. The store keeps nothing but the tasks folder path
// and the alarm template path, each resolved once and kept for the store's lifetime; it is not for
// concurrent use from several threads.
//
// A task name is opaque: it is not escaped. A task is the files whose task name is exactly its
// name (only the suffixes compare without regard to case, so "b.TASK" is the enabled file of the
// task "b"); "a.task" and "A.task" are two tasks, both listed, and no operation on one touches the
// other. A name that a user typed is first resolved to the spelling that exists
// (existingTaskName), by the one rule of the same name (sameTaskName, task_name.h: "STRASSE" is
// not "straße"). Wherever a file is given a new name, that name must not be the same as any other
// file's, so that the store itself never makes two names of one task; a change of state keeps
// the task's name and so is not refused for a twin that was there before.
//
// A name holding "/" would name another file, and one holding a NUL none; every operation that
// makes a path from a name refuses it with a faults::MessageFault (shared string 273 for "/",
// 274 for NUL), which the program that shows it words in its own language.
//
// Failures are faults::W32Fault with the failing call's errno unless said otherwise.
class TaskStore {
public:
    // settings is kept by reference and must outlive the store.
    explicit TaskStore(const settings::Reader& settings);
    TaskStore(const TaskStore&) = delete;
    TaskStore& operator=(const TaskStore&) = delete;

    // The "Bravik Tasks" value of the Bravik key in HKEY_LOCAL_MACHINE, used exactly as stored
    // when it is a string holding an absolute path, or else (no value, another type, empty,
    // relative, too long) the application-data folder + "/Bravik Tasks". An empty
    // application-data path throws W32Fault 0x80070003 (path not found).
    const std::string& tasksFolder();

    // Creates the tasks folder, but not its parents; an existing one is fine.
    void ensureTasksFolder();

    // tasksFolder() + "/" + name + ".task" or ".task.disabled".
    std::string taskFilePath(std::string_view name, TaskState state);

    // "x.task" -> (x, enabled); "x.task.disabled" -> (x, disabled); the suffixes in any case.
    // ".task" is checked first, so "a.task.disabled.task" is the enabled task "a.task.disabled".
    // ".task" alone is an enabled task with an empty name; ".task.disabled" alone is no task.
    static std::optional<TaskFileName> parseTaskFileName(std::string_view fileName);

    // The task files in the order the folder lists them, without folders and other files. A
    // disabled file whose enabled twin (the same task name, the suffix in any case) exists or
    // cannot be queried is left out, so each task is listed once. A folder that cannot be listed
    // lists nothing.
    std::vector<TaskFile> enumerateTaskFiles();

    // What a missing tasks folder means to the scheduler.
    enum class MissingFolder {
        HoldsNoTasks,  // nothing was ever scheduled: the folder was never made
        IsAnError,     // tasks were scheduled: the folder (or its drive) went away
    };

    // The enabled task files, for the scheduler. A folder that exists but cannot be listed
    // throws, since taking it as empty would drop every task without a word; so does a missing
    // one when that is an error (W32Fault ENOENT).
    std::vector<TaskFile> enabledTaskFiles(MissingFolder missing);

    // The path of a listed file, as the folder spells it ("x.TASK" stays "x.TASK").
    std::string filePath(const TaskFile& file);

    // The file that a typed name means (existingTaskName), as enumerateTaskFiles lists it: the
    // enabled file when both exist. None when no task of the name is listed. The one rule by
    // which the console, bravikctl and the scheduler find a task.
    std::optional<TaskFile> findTask(std::string_view name);

    // The file of exactly this task in the state, its suffix in any case ("x.TASK"); none when
    // there is none.
    std::optional<TaskFile> taskFile(std::string_view name, TaskState state);

    // The distinct names of the listed tasks that are the same as name (sameTaskName), the one
    // that name means (existingTaskName) first: the tasks that a new file of name replaces.
    std::vector<std::string> sameNameTasks(std::string_view name);

    // True when no file of the name exists in either state, in any case (sameTaskName). A file
    // that cannot be queried counts as absent.
    bool isTaskNameFree(std::string_view name);

    // The first of format(1), format(2), ... that isTaskNameFree, where format is a message
    // text with "%1!i!" for the number ("Task %1!i!"). Throws W32Fault EINVAL for a format that
    // does not fit one integer, EEXIST for one whose only name is taken.
    std::string firstFreeName(std::string_view format);

    // The task that the name resolves to: the name itself when a file of it exists, else the first
    // listed task of the same name (sameTaskName), an enabled one before a disabled one, else the
    // name unchanged. It is the task that deleteTaskFiles, setTaskFileEnabled and moveTaskFile
    // act on, and the one a new file of the name replaces.
    std::string existingTaskName(std::string_view name);

    // Resolves the name, then removes that task's enabled file and its disabled one. A missing
    // file is fine; any other failure throws at once.
    void deleteTaskFiles(std::string_view name);

    // Resolves the name, then renames that task's file from the other state's suffix to this
    // one's. Throws W32Fault EEXIST when that task already has a file in the target state (its
    // suffix in any case); nothing is changed then. A task whose name differs only in case is
    // another task and is left alone: with "Wake.task" and "wake.task.disabled", "wake" can be
    // enabled, since the two tasks were there before and stay two.
    void setTaskFileEnabled(std::string_view name, TaskState state);

    // Resolves the old name, then renames that task's file of the state to the new name's. Never
    // replaces a file: the result holds EEXIST when a file of the new name and state exists in any
    // case (the old file itself aside, so a change of case only works). Throws only for a refused
    // name.
    MoveResult moveTaskFile(std::string_view oldName, std::string_view newName, TaskState state);

    // The alarm template "alarm.tmpl" in the templates folder (XDG_TEMPLATES_DIR). With no
    // templates folder, the documents folder's "Templates" in either mode, whatever the
    // interface language, so that every process reads the template where one wrote it; writing
    // creates it. A template that an earlier version wrote to the documents folder's
    // templatesFolderName (shared string 255 in the interface language) is used while
    // "Templates" holds none. No documents folder, or a path above 260 UTF-16 code units, gives no
    // path for reading, and throws for writing: faults::MessageFault of string 144, W32Fault
    // 0x800700A1. Once a path was made it is kept and returned for either mode; for writing, its
    // folder is created (with its parents) whenever it is missing.
    std::optional<std::string> alarmTemplatePath(AccessMode mode,
                                                 std::string_view templatesFolderName);

private:
    std::string pathOf(std::string_view fileName);

    const settings::Reader& m_settings;
    std::optional<std::string> m_tasksFolder;
    std::optional<std::string> m_alarmTemplatePath;
};

}  // namespace bravik::taskdoc
