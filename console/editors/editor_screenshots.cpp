// editor_screenshots.cpp - pictures of the editors with sample data.
#include "console/editors/editor_screenshots.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPixmap>

#include "common/faults.h"
#include "console/editors/alarm_editor.h"
#include "console/editors/file_chooser.h"
#include "console/editors/schedule_editor.h"
#include "console/editors/schedule_select_dialog.h"
#include "console/editors/task_editor.h"
#include "console/editors/value_select_dialog.h"
#include "ui/text_conversion.h"

namespace bravik::console {
namespace {

// Fills tasks, alarms and schedules with sample data, opens each editor on them and saves what it
// draws as a PNG file. The editors are shown but never run with exec(), so no user input is
// awaited. One Shooter serves a whole run: it sizes, shows and grabs each dialog and collects the
// paths in the order written. The first picture that cannot be saved throws and ends the run, and
// those already written stay in the folder.
taskdoc::Schedule sampleSchedule(const char* minutes, const char* hours, const char* daysOfWeek,
                                 const char* days = "", const char* months = "",
                                 const char* years = "") {
    taskdoc::Schedule schedule;
    schedule.setMinutes(std::string_view(minutes));
    schedule.setHours(std::string_view(hours));
    schedule.setDaysOfWeek(std::string_view(daysOfWeek));
    schedule.setDays(std::string_view(days));
    schedule.setMonths(std::string_view(months));
    schedule.setYears(std::string_view(years));
    return schedule;
}

// An alarm with every field of the editor filled in.
TaskModel sampleAlarm(RingType ringType) {
    TaskModel alarm{taskdoc::TaskDocument::create(), "Wake up", taskdoc::TaskState::Enabled};
    alarm.document.replaceSchedules(
        {std::make_shared<taskdoc::Schedule>(sampleSchedule("30", "6", "1-5"))});
    AlarmSettings settings;
    settings.ringType = ringType;
    settings.soundPath = "/usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga";
    settings.volumeIndex = 2;
    settings.message = "Time to get up";
    // The alarm editor is handed only the model, so the ring type, sound, volume and message reach
    // it through the document's reminder.
    alarm.document.replaceReminder(buildReminder(settings));
    return alarm;
}

// Holds the window without owning it; a null window is allowed and leaves each dialog at its own
// size.
class Shooter {
public:
    Shooter(QWidget* window, const QString& folder) : m_window(window), m_folder(folder) {}

    void shoot(QWidget& dialog, const QString& name) {
        // The size is set before the dialog is shown, so its first layout is already made for the
        // window's size.
        if (m_window) {
            dialog.setGeometry(m_window->geometry());
        }
        dialog.show();
        // Showing only queues part of the work. Handling the pending events lets the layout and
        // any scrolling settle before the picture is taken.
        QApplication::processEvents();
        const QString path = QDir(m_folder).filePath(name + ".png");
        // The folder is not created here, so a missing one ends in the fault. The path is recorded
        // only after a successful save, which keeps written() a list of files that were really
        // made.
        if (!dialog.grab().save(path, "PNG")) {
            throw faults::Fault(ui::fromQString("Cannot write " + path));
        }
        dialog.hide();
        m_written << path;
    }

    const QStringList& written() const { return m_written; }

private:
    QWidget* m_window;
    QString m_folder;
    QStringList m_written;
};

}  // namespace

QStringList writeEditorScreenshots(QWidget* window, const EditorContext& context,
                                   const QString& folder) {
    Shooter shooter(window, folder);

    TaskModel model{taskdoc::TaskDocument::create(), "Backup photos", taskdoc::TaskState::Enabled};
    model.document.setAppName("/usr/bin/rsync");
    model.document.setCommandLine("-a Pictures/ /media/backup/Pictures/");
    model.document.replaceSchedules(
        {std::make_shared<taskdoc::Schedule>(sampleSchedule("30", "22", "1-5"))});
    {
        TaskEditor editor(window, model, context);
        shooter.shoot(editor, "task-editor");
    }

    // The alarm editor once for each ring type, the sound controls shown or hidden by it.
    const char* const kRingTypeNames[kRingTypeCount] = {
        "ring",        "ring-and-vibrate", "vibrate",      "vibrate-3s", "vibrate-5s",
        "vibrate-10s", "vibrate-30s",      "vibrate-1min", "silent",
    };
    // The number of the ring type is also the index of its name, so the names must stand in the
    // order of the enum: type 0 gives alarm-editor-ring.png. A ring type added without a name
    // would leave a null pointer at the end of the array.
    for (int type = 0; type < kRingTypeCount; ++type) {
        TaskModel alarm = sampleAlarm(static_cast<RingType>(type));
        AlarmEditor editor(window, alarm, context);
        shooter.shoot(editor, QString("alarm-editor-") + kRingTypeNames[type]);
    }

    // The arguments run minutes, hours, days of the week, days, months, years. The first entry is
    // thus 10:00 on 1 May 2027, and the last is on the hour and half hour from 9 to 17, Monday to
    // Friday, March to October, in 2027 and 2028. The editor gets nothing but the schedule, so the
    // values alone must lead it to the page in the file name.
    const struct {
        taskdoc::Schedule schedule;
        const char* name;
    } kPages[] = {
        {sampleSchedule("0", "10", "", "1", "5", "2027"), "schedule-once"},
        {sampleSchedule("30", "7", ""), "schedule-daily"},
        {sampleSchedule("30", "7", "1-5"), "schedule-weekdays"},
        {sampleSchedule("0", "9", "0,6"), "schedule-weekends"},
        {sampleSchedule("15", "18", "1,3"), "schedule-weekly"},
        {sampleSchedule("0", "9", "", "1,15"), "schedule-monthly"},
        {sampleSchedule("0,30", "9-17", "1-5", "", "3-10", "2027-2028"), "schedule-custom"},
    };
    for (const auto& page : kPages) {
        ScheduleEditor editor(window, context, page.schedule);
        shooter.shoot(editor, page.name);
    }

    {
        // Monday, Wednesday and Friday, in the list's Monday-first numbering.
        ValueSelectDialog values(window, context, ValueKind::DaysOfWeek, 0x15);
        // The mask 0x15 is 1 + 4 + 16, which sets bits 0, 2 and 4.
        shooter.shoot(values, "value-list");
    }
    {
        // Several schedules are listed because editScheduleList() opens this dialog only when
        // there is more than one.
        ScheduleList list;
        list.append(sampleSchedule("30", "7", "1-5"));
        list.append(sampleSchedule("0", "9", "0,6"));
        list.append(sampleSchedule("0", "8", "", "1", "1", "2027"));
        ScheduleSelectDialog select(window, context, list);
        shooter.shoot(select, "schedule-list");
    }
    {
        FileChooser chooser(window, context, FileChooser::Variant::Applications);
        // This replaces the listing that the constructor made. A folder that cannot be read gives
        // a picture of an empty list, not a fault, because relist() handles that failure itself.
        chooser.showFolder("/usr/bin");
        shooter.shoot(chooser, "file-chooser");
    }
    return shooter.written();
}

QString writeAlarmEditorScreenshot(QWidget* window, const EditorContext& context,
                                   const QString& folder, const QString& name) {
    Shooter shooter(window, folder);
    TaskModel alarm = sampleAlarm(RingType::RingAndVibrate);
    AlarmEditor editor(window, alarm, context);
    shooter.shoot(editor, name);
    // The list cannot be empty here: shoot() has either recorded its path or thrown.
    return shooter.written().front();
}

}  // namespace bravik::console
