// alarm_editor.cpp - the editor of an alarm.
#include "console/editors/alarm_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/faults.h"
#include "console/editors/dialog_prompts.h"
#include "console/editors/file_chooser.h"
#include "console/editors/schedule_editing.h"
#include "console/editors/selector_label.h"
#include "console/editors/test_alarm_run.h"
#include "editing/schedule_presets.h"
#include "editing/test_alarm.h"
#include "platform/settings_store.h"
#include "platform/user_folders.h"
#include "resources/bravikmc_ids.h"
#include "taskdoc/task_store.h"
#include "ui/guarded.h"
#include "ui/text_conversion.h"
#include "ui/wait_cursor.h"

namespace bravik::console {

using namespace resources::ids::bravikmc;

namespace {

// Entry i of each list takes the string id first + i, so the ids must follow each other without a
// gap, in the order of RingType and of the volume index.
constexpr unsigned kFirstRingTypeText = kRingTypeRing;
constexpr unsigned kFirstVolumeText = kVolumeMaximum;

}  // namespace

AlarmEditor::AlarmEditor(QWidget* parent, TaskModel& model, const EditorContext& context, Mode mode)
    : DocumentEditor(parent, model, context, kAlarmEditorDialog, kAlarmEditorMenu,
                     kCantUpdateAlarm),
      m_message(new QLineEdit(form())),
      m_ringType(new QComboBox(form())),
      m_soundLabel(makeLabel(controlText(kAlarmSoundLabel), form())),
      m_sound(new SelectorLabel(controlText(kAlarmSound), form())),
      m_volumeLabel(makeLabel(controlText(kVolumeLabel), form())),
      m_volume(new QComboBox(form())),
      m_override(new QCheckBox(controlText(kOverrideSystemVolume), form())) {
    const ui::WaitCursor wait;
    try {
        QVBoxLayout& layout = startForm();
        layout.addWidget(makeLabel(controlText(kMessageLabel), form()));
        layout.addWidget(m_message);
        layout.addWidget(makeLabel(controlText(kRingTypeLabel), form()));
        layout.addWidget(m_ringType);
        layout.addWidget(m_soundLabel);
        layout.addWidget(m_sound);
        layout.addWidget(m_volumeLabel);
        layout.addWidget(m_volume);
        layout.addWidget(m_override);
        // A disabled field still gives its text, so commit reads the template's name from it just
        // as it reads an alarm's.
        m_name->setEnabled(mode == Mode::Alarm);

        // The Sound field shows only the file name, so the full path is kept in m_soundPath.
        // settings() takes it from there, never from the label.
        const AlarmSettings settings = readAlarmSettings(model.document.reminder());
        m_soundPath = settings.soundPath;
        if (!m_soundPath.empty()) {
            m_sound->setText(ui::toQString(soundFileName(m_soundPath)));
        }
        m_override->setChecked(settings.systemOverride);
        m_message->setText(ui::toQString(settings.message));
        // The entries go in before the index is set, since an empty combo box has no index to
        // select. Their order matters too: settings() casts the index straight back to a RingType.
        for (int i = 0; i < kRingTypeCount; ++i) {
            m_ringType->addItem(text(kFirstRingTypeText + static_cast<unsigned>(i)));
        }
        m_ringType->setCurrentIndex(static_cast<int>(settings.ringType));
        updateSoundVisibility();
        for (int i = 0; i < kVolumeCount; ++i) {
            m_volume->addItem(text(kFirstVolumeText + static_cast<unsigned>(i)));
        }
        m_volume->setCurrentIndex(settings.volumeIndex);

        // The signals are connected only now: filling the lists and setting their index emits
        // currentIndexChanged, which would mark an untouched alarm as changed. textEdited and
        // clicked come from the user alone, not from setText or setChecked.
        connect(m_message, &QLineEdit::textEdited, this, [this] { markFieldsChanged(); });
        connect(m_volume, &QComboBox::currentIndexChanged, this, [this] { markFieldsChanged(); });
        connect(m_override, &QCheckBox::clicked, this, [this] { markFieldsChanged(); });
        connect(m_ringType, &QComboBox::currentIndexChanged, this, [this] {
            markFieldsChanged();
            updateSoundVisibility();
        });
        // An exception must not leave a slot through Qt's event handling, so a failed choice ends
        // here in a message and the editor stays open.
        connect(m_sound, &SelectorLabel::picked, this, [this] {
            try {
                chooseSound();
            } catch (...) {
                showFailure(this, kCantSelectSound);
            }
        });
        finishForm();
        // The name is disabled in template mode and could not take the focus, so Occurs gets it
        // instead.
        if (mode == Mode::Alarm) {
            m_name->setFocus();
        } else {
            m_occurs->setFocus();
        }
    } catch (...) {
        // The message goes over parent because this dialog is not on the screen yet.
        showFailure(parent, kCantDisplayAlarm);
        closeWithCancel();
    }
}

AlarmEditor::~AlarmEditor() = default;

AlarmSettings AlarmEditor::settings() const {
    AlarmSettings settings;
    // A combo box with nothing selected reports -1. The max turns that into 0, the first entry, so
    // the cast never sees a negative value; the volume index below is guarded in the same way.
    settings.ringType = static_cast<RingType>(std::max(m_ringType->currentIndex(), 0));
    settings.soundPath = m_soundPath;
    settings.volumeIndex = std::max(m_volume->currentIndex(), 0);
    settings.systemOverride = m_override->isChecked();
    settings.message = readTrimmedText(*m_message);
    return settings;
}

// Reads the ring type from the list, so it must run after the index is set. The constructor calls
// it once, then each change of the ring type does.
void AlarmEditor::updateSoundVisibility() {
    const bool visible = playsSound(static_cast<RingType>(std::max(m_ringType->currentIndex(), 0)));
    // isHidden, not isVisible: the dialog itself may not be shown yet.
    if (m_sound->isHidden() == !visible) {
        // The Sound field stands for all five controls, which are only switched together below.
        // When the new ring type needs the same controls as the old one, nothing moves and the
        // scroll position is kept.
        return;
    }
    for (QWidget* control : std::initializer_list<QWidget*>{m_soundLabel, m_sound, m_volumeLabel,
                                                            m_volume, m_override}) {
        control->setHidden(!visible);
    }
    resetScrollPosition();
}

void AlarmEditor::command(unsigned id) {
    if (id == kTestAlarm) {
        testAlarm();
        return;
    }
    DocumentEditor::command(id);
}

// A null result makes runCommit leave the focus where it is.
QWidget* AlarmEditor::kindField(EditorField field) const {
    return field == EditorField::Sound ? m_sound : nullptr;
}

// Nothing changes unless the chooser is accepted. Picking the same file again still marks the
// fields as changed, since the paths are not compared. The model gets the new path only with the
// next commit.
void AlarmEditor::chooseSound() {
    FileChooser chooser(this, m_context, FileChooser::Variant::Sounds, m_soundPath);
    if (chooser.exec() == QDialog::Accepted) {
        m_soundPath = chooser.resultPath();
        m_sound->setText(ui::toQString(soundFileName(m_soundPath)));
        markFieldsChanged();
    }
}

CommitOutcome AlarmEditor::commit() {
    DialogPrompts prompts(this, m_context.strings);
    return commitAlarm(m_model, readTrimmedText(*m_name), settings(), m_schedules, m_flags,
                       m_context.store, prompts, m_context.strings);
}

// The changes are committed first because the test is built from the model, not from the fields.
// This happens even when a test is already ringing and the command ends in a beep. The model's
// write step is not run here; that belongs to Done.
void AlarmEditor::testAlarm() {
    if (m_flags.has(EditorFlags::FieldsChanged) || m_flags.has(EditorFlags::SchedulesChanged)) {
        // The flags come back afterwards so that Done checks and writes again. A name stored
        // here stays marked: Done then finds it equal to the field and must still rename.
        const EditorFlags remembered = m_flags;
        try {
            const bool committed = runCommit();
            // Must be read before the flags are put back: the assignment below would wipe out a
            // NameChanged that this commit has just set.
            const bool renamed = m_flags.has(EditorFlags::NameChanged);
            m_flags = remembered;
            if (renamed) {
                m_flags.add(EditorFlags::NameChanged);
            }
            // runCommit has already put the focus on the field at fault, so there is only the test
            // to give up.
            if (!committed) {
                return;
            }
        } catch (...) {
            // Without this, a commit that threw halfway could leave flags that no longer tell Done
            // about the user's changes.
            m_flags = remembered;
            showFailure(this, kCantUpdateAlarm);
            return;
        }
    }
    // One test at a time from an editor: a second reminder would ring over the first.
    if (m_testRun) {
        // m_testRun is a QPointer and turns null by itself when the run is destroyed, so the next
        // test is allowed without any reset here.
        ui::beep();
        return;
    }
    try {
        auto test = std::make_unique<TestAlarm>(m_model.document, m_model.name, m_context.settings);
        // The test rings on after Done or Cancel, until the user dismisses it: it belongs to the
        // window the editor was opened from.
        m_testRun = new TestAlarmRun(std::move(test), parentWidget() ? parentWidget() : this);
    } catch (...) {
        showFailure(this, kCantTestAlarm);
    }
}

// The caller should act on the flags alone. After Cancel there are none, even if Test Alarm has
// already written the fields into model.
EditorFlags runAlarmEditor(QWidget* parent, TaskModel& model, const EditorContext& context,
                           AlarmEditor::Mode mode) {
    AlarmEditor editor(parent, model, context, mode);
    if (editor.exec() != QDialog::Accepted) {
        return EditorFlags();
    }
    return editor.flags().result();
}

bool editAlarmTemplate(QWidget* parent, const EditorContext& context) {
    TaskModel model{newAlarmDocument(context.store, context.settings, context.strings,
                                     platform::systemSoundsFolder()),
                    context.strings.string(kDefaultAlarmName), taskdoc::TaskState::Enabled};
    // Done calls this from DocumentEditor::command, which catches a failed save, shows the message
    // and keeps the editor open. Capturing by reference is enough because the editor runs to its
    // end inside this function.
    model.write = [&](const TaskModel& edited, EditorFlags) {
        // For writing the store gives a path or throws.
        edited.document.save(
            context.store
                .alarmTemplatePath(taskdoc::AccessMode::Writing, context.strings.string(kTemplates))
                .value());
    };
    // Done tests the same result bits before it calls model.write, so an accepted editor with any
    // bit set is one that has saved.
    return runAlarmEditor(parent, model, context, AlarmEditor::Mode::Template).bits() != 0;
}

}  // namespace bravik::console
