// schedule_select_dialog.h - the list of a task's schedules, to pick one to edit, add or delete.
#pragma once

#include <optional>

#include "console/editors/editor_context.h"
#include "console/editors/editor_dialog.h"
#include "editing/schedule_list.h"

class QListWidget;

namespace bravik::console {

// The rules of changing tasks, which the console shares with bravikctl.
using namespace editing;

// Works on the caller's list: additions and deletions stay even after Cancel, and changed()
// says whether there were any. Select returns the index of the chosen schedule.
class ScheduleSelectDialog : public EditorDialog {
    Q_OBJECT

public:
    // Throws as describeSchedule does.
    ScheduleSelectDialog(QWidget* parent, const EditorContext& context, ScheduleList& list);

    std::optional<std::size_t> chosen() const { return m_chosen; }
    bool changed() const { return m_changed; }
    QListWidget& view() const { return *m_view; }

protected:
    void command(unsigned id) override;

private:
    QString description(const taskdoc::Schedule& schedule) const;
    void addSchedule();
    void deleteSchedule();

    const EditorContext& m_context;
    ScheduleList& m_list;
    QListWidget* m_view;
    std::optional<std::size_t> m_chosen;
    bool m_changed = false;
};

}  // namespace bravik::console
