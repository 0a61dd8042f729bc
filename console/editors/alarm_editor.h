// alarm_editor.h - the editor of an alarm: its name, schedules, message and how it rings.
#pragma once

#include "console/editors/alarm_commit.h"
#include "console/editors/editor_context.h"
#include "console/editors/editor_dialog.h"
#include "console/editors/editor_flags.h"
#include "console/editors/schedule_list.h"
#include "console/editors/task_model.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace bravik::console {

class SelectorLabel;

// Works on the caller's model and writes into it only when Done succeeds (commitAlarm) or when
// Test Alarm checks a changed alarm before it rings. In template mode the name cannot be edited.
class AlarmEditor : public EditorDialog {
    Q_OBJECT

public:
    enum class Mode { Alarm, Template };

    AlarmEditor(QWidget* parent, TaskModel& model, const EditorContext& context,
                Mode mode = Mode::Alarm);
    ~AlarmEditor() override;

    EditorFlags flags() const { return m_flags; }
    const ScheduleList& schedules() const { return m_schedules; }
    // The fields as they stand.
    AlarmSettings settings() const;

    QLineEdit& nameField() const { return *m_name; }
    SelectorLabel& occursField() const { return *m_occurs; }
    QLineEdit& messageField() const { return *m_message; }
    QComboBox& ringTypeList() const { return *m_ringType; }
    SelectorLabel& soundField() const { return *m_sound; }
    QComboBox& volumeList() const { return *m_volume; }
    QCheckBox& overrideBox() const { return *m_override; }

protected:
    void command(unsigned id) override;

private:
    void refreshOccurs();
    void updateSoundVisibility();
    bool addSchedule();
    void editSchedules();
    void chooseSound();
    // Runs the checks of Done and writes the model; false when one failed (the focus is set).
    bool commit();
    void testAlarm();

    TaskModel& m_model;
    const EditorContext& m_context;
    ScheduleList m_schedules;
    EditorFlags m_flags;
    std::string m_soundPath;
    QLineEdit* m_name;
    SelectorLabel* m_occurs;
    QLineEdit* m_message;
    QComboBox* m_ringType;
    QLabel* m_soundLabel;
    SelectorLabel* m_sound;
    QLabel* m_volumeLabel;
    QComboBox* m_volume;
    QCheckBox* m_override;
};

// Runs the alarm editor modally over parent. Returns the flags the caller acts on (masked with
// EditorFlags::kResultMask) after Done, and no flag after Cancel, a failed set-up or a Done that
// changed nothing.
EditorFlags runAlarmEditor(QWidget* parent, TaskModel& model, const EditorContext& context,
                           AlarmEditor::Mode mode = AlarmEditor::Mode::Alarm);

// Default Alarm: runs the editor in template mode on newAlarmDocument named "Default" and saves
// the document to the alarm template only when Done reports a change, creating the templates
// folder if need be. True when it saved. Throws faults (reading or saving); the caller reports
// them with "Can't update alarm".
bool editAlarmTemplate(QWidget* parent, const EditorContext& context);

}  // namespace bravik::console
