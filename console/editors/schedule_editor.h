// schedule_editor.h - the editor of one schedule, through presets.
#pragma once

#include <QString>
#include <array>

#include "console/editors/editor_context.h"
#include "console/editors/editor_dialog.h"
#include "taskdoc/schedule.h"

class QComboBox;
class QVBoxLayout;

namespace bravik::console {

class SchedulePage;

// Opens on the page of the preset the schedule matches, loaded from it; Done builds a new
// schedule from the page that is shown. A set-up or page failure shows 164 and closes with
// Cancel; a failure of Done shows 165 and keeps the editor open.
class ScheduleEditor : public EditorDialog {
    Q_OBJECT

public:
    ScheduleEditor(QWidget* parent, const EditorContext& context,
                   const taskdoc::Schedule& schedule);
    ~ScheduleEditor() override;

    // The edited schedule after Done; the schedule it was made for before.
    const taskdoc::Schedule& result() const { return m_result; }

    Preset preset() const;
    // Switches pages as the preset list does.
    void selectPreset(Preset preset);
    SchedulePage* currentPage() const { return m_current; }
    QComboBox& presetList() const { return *m_presets; }

    // The locale's time format for the pickers, without seconds.
    static QString pickerTimeFormat(const std::string& userLocale);

protected:
    void command(unsigned id) override;

private:
    void switchPage(int index);
    SchedulePage* createPage(Preset preset);
    void finish();
    // True when the schedule has a time ahead, or the user keeps it although its last time has
    // passed.
    bool keepWithoutTimeAhead(const taskdoc::Schedule& schedule);

    const EditorContext& m_context;
    taskdoc::Schedule m_result;
    QString m_timeFormat;
    QComboBox* m_presets;
    QVBoxLayout* m_pageArea;
    std::array<SchedulePage*, kPresetCount> m_pages{};
    SchedulePage* m_current = nullptr;
};

}  // namespace bravik::console
