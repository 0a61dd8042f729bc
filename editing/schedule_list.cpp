// schedule_list.cpp - the schedules of a task while it is edited.
#include "editing/schedule_list.h"

#include <iterator>
#include <memory>

#include "resources/bravikmc_ids.h"

namespace bravik::editing {

using taskdoc::Schedule;

ScheduleList ScheduleList::fromDocument(const taskdoc::TaskDocument& document) {
    ScheduleList list;
    for (const auto& schedule : document.schedules()) {
        // Of several equal schedules the first stays, so the list holds no duplicates from the
        // start. What is pushed is the document's own shared pointer, not a copy.
        if (!list.find(*schedule)) {
            list.m_entries.push_back(schedule);
        }
    }
    return list;
}

std::optional<std::size_t> ScheduleList::find(const Schedule& schedule) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (*m_entries[i] == schedule) {
            return i;
        }
    }
    return std::nullopt;
}

bool ScheduleList::append(const Schedule& schedule) {
    if (find(schedule)) {
        return false;
    }
    m_entries.push_back(std::make_shared<Schedule>(schedule));
    return true;
}

ScheduleList::EditOutcome ScheduleList::applyEdit(std::size_t index, const Schedule& result) {
    // find() gives the lowest equal index, or nothing, and an empty optional equals no index. With
    // entries A, B, C, editing C into A finds 0 rather than 2, so C is removed; editing it into a
    // new D finds nothing and falls through to the replacement.
    const std::optional<std::size_t> equal = find(result);
    if (equal == index) {
        return EditOutcome::Unchanged;
    }
    if (equal) {
        remove(index);
        return EditOutcome::Removed;
    }
    // A new object takes the slot; writing through the old pointer would also change the schedule
    // the document shares.
    m_entries.at(index) = std::make_shared<Schedule>(result);
    return EditOutcome::Replaced;
}

void ScheduleList::remove(std::size_t index) {
    // Unlike at(), erase does not check its position, so index must be below size().
    m_entries.erase(std::next(m_entries.begin(), static_cast<std::ptrdiff_t>(index)));
}

std::string occursText(const ScheduleList& list, const resources::ResourceModule& strings,
                       const DescriptionLocales& locales) {
    using namespace resources::ids::bravikmc;
    switch (list.size()) {
        case 0:
            return strings.string(kNotSet);
        case 1:
            return describeSchedule(list.at(0), strings, locales);
        default:
            return strings.string(kMultipleSchedules);
    }
}

}  // namespace bravik::editing
