// task_list_item.h - one entry of the task list: a task or an alarm, with its name, its state and
// one description line per schedule.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editing/editor_flags.h"
#include "editing/schedule_description.h"
#include "editing/task_model.h"
#include "taskdoc/task_document.h"

class QWidget;

namespace bravik::console {

// The rules of changing tasks, which the console shares with bravikctl.
using namespace editing;

class EditorLauncher;

// What describing a schedule needs: the console's strings, the locales, and the list's one
// describer, which keeps the day and month names it has looked up for all later lines.
struct DescriptionContext {
    DescriptionContext(const resources::ResourceModule& module, DescriptionLocales languages)
        : strings(module), locales(languages), describer(module, std::move(languages)) {}

    const resources::ResourceModule& strings;
    const DescriptionLocales locales;
    const ScheduleDescriber describer;
};

// An item keeps no reference to the document it was built from.
class TaskListItem {
public:
    virtual ~TaskListItem() = default;

    const std::string& name() const { return m_name; }
    const std::vector<std::string>& lines() const { return m_lines; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    taskdoc::TaskState state() const {
        return m_enabled ? taskdoc::TaskState::Enabled : taskdoc::TaskState::Disabled;
    }
    // Why the entry's file could not be loaded (loadFailureText); empty for an entry that was.
    const std::string& loadFailure() const { return m_loadFailure; }
    bool unreadable() const { return !m_loadFailure.empty(); }

    // A new item of the same kind, built from document.
    virtual std::unique_ptr<TaskListItem> makeSameKind(std::string name,
                                                       const taskdoc::TaskDocument& document,
                                                       bool enabled,
                                                       const DescriptionContext& context) const = 0;
    // 0 enabled task, 1 disabled task, 2 enabled alarm, 3 disabled alarm.
    virtual int iconIndex() const = 0;
    // Runs the item's editor on model, owned by owner; the editor's result flags (none when it
    // was cancelled or changed nothing).
    virtual EditorFlags edit(QWidget* owner, TaskModel& model, EditorLauncher& editors) const = 0;

protected:
    TaskListItem(std::string name, const taskdoc::TaskDocument& document, bool enabled,
                 const DescriptionContext& context);
    // An entry without a document: no description lines, and the reason it has none.
    TaskListItem(std::string name, bool enabled, std::string loadFailure);

private:
    std::string m_name;
    std::vector<std::string> m_lines;
    bool m_enabled;
    std::string m_loadFailure;
};

class TaskItem final : public TaskListItem {
public:
    TaskItem(std::string name, const taskdoc::TaskDocument& document, bool enabled,
             const DescriptionContext& context)
        : TaskListItem(std::move(name), document, enabled, context) {}

    std::unique_ptr<TaskListItem> makeSameKind(std::string name,
                                               const taskdoc::TaskDocument& document, bool enabled,
                                               const DescriptionContext& context) const override;
    int iconIndex() const override { return enabled() ? 0 : 1; }
    EditorFlags edit(QWidget* owner, TaskModel& model, EditorLauncher& editors) const override;
};

class AlarmItem final : public TaskListItem {
public:
    AlarmItem(std::string name, const taskdoc::TaskDocument& document, bool enabled,
              const DescriptionContext& context)
        : TaskListItem(std::move(name), document, enabled, context) {}

    std::unique_ptr<TaskListItem> makeSameKind(std::string name,
                                               const taskdoc::TaskDocument& document, bool enabled,
                                               const DescriptionContext& context) const override;
    int iconIndex() const override { return enabled() ? 2 : 3; }
    EditorFlags edit(QWidget* owner, TaskModel& model, EditorLauncher& editors) const override;
};

// A task file that could not be loaded: listed greyed under its name so that the user sees it
// and can delete it; it cannot be edited, and its reason is shown when it is selected.
class UnreadableItem final : public TaskListItem {
public:
    UnreadableItem(std::string name, bool enabled, std::string loadFailure)
        : TaskListItem(std::move(name), enabled, std::move(loadFailure)) {}

    // The kind of the document that the file holds now.
    std::unique_ptr<TaskListItem> makeSameKind(std::string name,
                                               const taskdoc::TaskDocument& document, bool enabled,
                                               const DescriptionContext& context) const override;
    int iconIndex() const override { return enabled() ? 0 : 1; }
    // Nothing to edit: no flags.
    EditorFlags edit(QWidget* owner, TaskModel& model, EditorLauncher& editors) const override;
};

// The item of a document's kind: an AlarmItem when it has a reminder element, else a TaskItem.
std::unique_ptr<TaskListItem> makeItem(std::string name, const taskdoc::TaskDocument& document,
                                       bool enabled, const DescriptionContext& context);

// The editors the items open, so that tests can stand in for them.
class EditorLauncher {
public:
    virtual ~EditorLauncher() = default;
    // Each runs its editor modally and returns its result flags after Done (masked, so that
    // Done with nothing changed returns none), or none after Cancel.
    virtual EditorFlags editTask(QWidget* owner, TaskModel& model) = 0;
    virtual EditorFlags editAlarm(QWidget* owner, TaskModel& model) = 0;
    // Edits the default alarm that New Alarm starts from; true when it was saved.
    virtual bool editAlarmTemplate(QWidget* owner) = 0;
};

}  // namespace bravik::console
