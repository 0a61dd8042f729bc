// alarm_editor.h - the editor of an alarm: its name, schedules, message and how it rings.
#pragma once

#include <QPointer>

#include "console/editors/document_editor.h"
#include "editing/alarm_commit.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace bravik::console {

class TestAlarmRun;

// The rules of changing tasks, which the console shares with bravikctl.
using namespace editing;

// The shared fields, then the message and how the alarm rings (commitAlarm). Test Alarm also
// writes a changed alarm into the model before it rings; the editor stays usable while the test
// rings. In template mode the name cannot be
// edited.
class AlarmEditor : public DocumentEditor {
    Q_OBJECT

public:
    enum class Mode { Alarm, Template };

    AlarmEditor(QWidget* parent, TaskModel& model, const EditorContext& context,
                Mode mode = Mode::Alarm);
    ~AlarmEditor() override;

    // The fields as they stand.
    AlarmSettings settings() const;

    QLineEdit& messageField() const { return *m_message; }
    QComboBox& ringTypeList() const { return *m_ringType; }
    SelectorLabel& soundField() const { return *m_sound; }
    QComboBox& volumeList() const { return *m_volume; }
    QCheckBox& overrideBox() const { return *m_override; }

protected:
    void command(unsigned id) override;
    CommitOutcome commit() override;
    TimeOfDay newScheduleTime() const override { return kAlarmTime; }
    QWidget* kindField(EditorField field) const override;

private:
    void updateSoundVisibility();
    void chooseSound();
    void testAlarm();

    std::string m_soundPath;
    QLineEdit* m_message;
    QComboBox* m_ringType;
    QLabel* m_soundLabel;
    SelectorLabel* m_sound;
    QLabel* m_volumeLabel;
    QComboBox* m_volume;
    QCheckBox* m_override;
    // The test this editor started, while it rings.
    QPointer<TestAlarmRun> m_testRun;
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
