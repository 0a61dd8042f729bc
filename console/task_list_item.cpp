// task_list_item.cpp - tasks and alarms as list entries.
#include "console/task_list_item.h"

#include "common/faults.h"

namespace bravik::console {

// Turns a task document into what the list shows: a name, an enabled state and one text per
// schedule. The texts are worked out once, during construction, so a changed document needs a new
// item. makeItem picks the item type from the document, while makeSameKind starts from an existing
// item, and edit hands the model to the launcher method for that type.
TaskListItem::TaskListItem(std::string name, const taskdoc::TaskDocument& document, bool enabled,
                           const DescriptionContext& context)
    : m_name(std::move(name)), m_enabled(enabled) {
    for (const auto& schedule : document.schedules()) {
        // A schedule that cannot be described (a single date that does not exist) is listed with
        // the reason, so that its task can still be edited or deleted.
        try {
            m_lines.push_back(context.describer.describe(*schedule));
        } catch (const faults::IFaultBase& fault) {
            m_lines.push_back(faults::faultText(fault));
        }
    }
}

// loadFailure must not be empty: unreadable() tests just that text, so the entry would pass for a
// loaded one without lines.
TaskListItem::TaskListItem(std::string name, bool enabled, std::string loadFailure)
    : m_name(std::move(name)), m_enabled(enabled), m_loadFailure(std::move(loadFailure)) {}

std::unique_ptr<TaskListItem> TaskItem::makeSameKind(std::string name,
                                                     const taskdoc::TaskDocument& document,
                                                     bool enabled,
                                                     const DescriptionContext& context) const {
    return std::make_unique<TaskItem>(std::move(name), document, enabled, context);
}

EditorFlags TaskItem::edit(QWidget* owner, TaskModel& model, EditorLauncher& editors) const {
    return editors.editTask(owner, model);
}

std::unique_ptr<TaskListItem> AlarmItem::makeSameKind(std::string name,
                                                      const taskdoc::TaskDocument& document,
                                                      bool enabled,
                                                      const DescriptionContext& context) const {
    return std::make_unique<AlarmItem>(std::move(name), document, enabled, context);
}

EditorFlags AlarmItem::edit(QWidget* owner, TaskModel& model, EditorLauncher& editors) const {
    return editors.editAlarm(owner, model);
}

std::unique_ptr<TaskListItem> UnreadableItem::makeSameKind(
    std::string name, const taskdoc::TaskDocument& document, bool enabled,
    const DescriptionContext& context) const {
    // There is no earlier kind to keep here, so the document decides, and the result is a TaskItem
    // or an AlarmItem.
    return makeItem(std::move(name), document, enabled, context);
}

EditorFlags UnreadableItem::edit(QWidget*, TaskModel&, EditorLauncher&) const {
    return EditorFlags();
}

std::unique_ptr<TaskListItem> makeItem(std::string name, const taskdoc::TaskDocument& document,
                                       bool enabled, const DescriptionContext& context) {
    if (document.hasReminder()) {
        return std::make_unique<AlarmItem>(std::move(name), document, enabled, context);
    }
    return std::make_unique<TaskItem>(std::move(name), document, enabled, context);
}

}  // namespace bravik::console
