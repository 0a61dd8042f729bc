// schedule_list.h - the schedules of a task while it is edited: in document order, no two equal.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "editing/schedule_description.h"
#include "taskdoc/schedule.h"
#include "taskdoc/task.h"
#include "taskdoc/task_document.h"

namespace bravik::editing {

// Equality compares all six fields. Entries are shared so that the list can be written back to
// the document without copies; a schedule under edit is a copy until the editor's Done.
class ScheduleList {
public:
    // What applyEdit did with an edited schedule.
    enum class EditOutcome {
        Unchanged,  // the entry equals the result
        Replaced,   // the entry now holds the result
        Removed,    // another entry already held the result, so the edited one went
    };

    ScheduleList() = default;
    // The document's schedules in its order; a schedule equal to an earlier one is left out.
    static ScheduleList fromDocument(const taskdoc::TaskDocument& document);

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const taskdoc::Schedule& at(std::size_t index) const { return *m_entries.at(index); }
    const taskdoc::Task::Schedules& entries() const { return m_entries; }

    // The index of the first entry equal to schedule.
    std::optional<std::size_t> find(const taskdoc::Schedule& schedule) const;
    // Appends a copy unless an equal entry exists; true when it was appended.
    bool append(const taskdoc::Schedule& schedule);
    // Puts the edited result of entry index into the list without making a duplicate.
    EditOutcome applyEdit(std::size_t index, const taskdoc::Schedule& result);
    void remove(std::size_t index);

private:
    taskdoc::Task::Schedules m_entries;
};

// The Occurs field: "(not set)" without a schedule, the description of a single one, "multiple"
// for more. Throws as describeSchedule does.
std::string occursText(const ScheduleList& list, const resources::ResourceModule& strings,
                       const DescriptionLocales& locales);

}  // namespace bravik::editing
