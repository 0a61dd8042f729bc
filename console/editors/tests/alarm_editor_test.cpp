// alarm_editor_test.cpp - the alarm editor driven with keys, its boxes answered by a script, Test
// Alarm with a stand-in reminder, the default-alarm template and the document of a new alarm.
#include "console/editors/alarm_editor.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/editors/file_chooser.h"
#include "console/editors/selector_label.h"
#include "console/editors/tests/editor_test_fixture.h"
#include "editing/clock_sound.h"
#include "editing/companion_launch.h"
#include "resources/bravikmc_ids.h"
#include "testsupport/schedule_text.h"
#include "ui/phone_window.h"

namespace bravik::console {
namespace {

using testsupport::scheduleOf;
using namespace resources::ids::bravikmc;
using taskdoc::Reminder;

// Drives the alarm editor as a user would, with keys and menu commands, and checks the document,
// the flags and the message boxes that come out. The fixture below writes a one-alarm file, opens
// it as a TaskModel and can point the reminder setting at a shell script. Such a script leaves
// files in the test's home folder, and those show what a test alarm was given. The script runs as
// a separate process, so the tests poll for its files, and the polling keeps the event loop
// turning.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

class AlarmEditorTest : public testing::EditorTest {
protected:
    // An alarm at 07:00 with the given reminder element.
    TaskModel alarm(const std::string& reminderElement) {
        // Each call overwrites the same file. The model is named "Wake" while the file is
        // alarm.xml, so a test that finds "Wake" knows the name came from the model and not from
        // the file.
        m_home.write("alarm.xml",
                     "<task appname=\"/usr/bin/reminder\" cmd=\"-t $(Time) $(Taskpath)\">"
                     "<schedules><schedule minutes=\"0\" hours=\"7\"/></schedules>" +
                         reminderElement + "</task>");
        return {taskdoc::TaskDocument::open(m_home.file("alarm.xml")), "Wake",
                taskdoc::TaskState::Enabled};
    }

    // Goes through key events, as setText would not emit textEdited and the editor could miss the
    // change. Backspace empties the field first, so nothing of the old text is left.
    static void retype(QLineEdit& field, const QString& text) {
        field.setFocus();
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_Backspace);
        QTest::keyClicks(&field, text);
    }

    static bool soundControlsShown(const AlarmEditor& editor) {
        // isHidden() does not depend on whether the window is on screen, so the answer holds
        // before show() too. False means that at least one of the three is hidden, not that all
        // are.
        return !editor.soundField().isHidden() && !editor.volumeList().isHidden() &&
               !editor.overrideBox().isHidden();
    }

    // A stand-in reminder that keeps a copy of the document it was given, whole once it is
    // there, and the path it was given.
    std::string useCopyingReminder() {
        const std::string copy = m_home.file("tested.task");
        // The path is written before the final mv, and mv within one folder is a rename: once the
        // copy exists under its own name, both it and ".path" are complete. The document is taken
        // from the script's second argument.
        useReminder("cp \"$2\" \"" + copy + ".part\" && echo \"$2\" > \"" + copy +
                    ".path\" && mv \"" + copy + ".part\" \"" + copy + "\"\n");
        return copy;
    }

    void useReminder(const std::string& script) {
        m_home.write("reminder", "#!/bin/sh\n" + script);
        chmod(m_home.file("reminder").c_str(), 0700);
        m_settings.write(settings::Hive::LocalMachine, settings::kBravikKey,
                         settings::kReminderPath, settings::Value::string(m_home.file("reminder")));
    }

    // The test runs on while the editor answers: the copy comes when the stand-in gets to it.
    static bool appears(const std::string& path) {
        // qWaitFor handles events between its looks at the path and returns as soon as the file is
        // there; the ten seconds are spent in full only on failure.
        return QTest::qWaitFor([&] { return std::filesystem::exists(path); }, 10000);
    }
};

TEST_F(AlarmEditorTest, RingTypeVolumeAndFieldsAreRecognisedFromTheElement) {
    const struct {
        const char* element;
        // With a sound, the seconds in vibrate go up to the next delay on offer: 2 opens as 3
        // seconds, 7 as 10 and 45 as one minute. Without a sound, "0" and "5" both open as plain
        // Vibrate. "no" counts as no vibration.
        RingType ringType;
        // The index in the volume list, not the volume. The rows fit (100 - volume) / 10 rounded
        // down: 55 gives 4, 20 gives 8, 1 gives 9 and 0 gives 10. A volume above 100, not a number
        // or absent gives 0.
        int volume;
        // The field shows what follows the last slash; a path that ends in a slash has no such
        // part and is shown whole. A blank sound counts as none.
        const char* sound;
        bool override;
        const char* message;
    } kCases[] = {
        {"<reminder/>", RingType::Silent, 0, "(no sound)", false, ""},
        {R"(<reminder vibrate="true" sound="/s/a.oga"/>)", RingType::RingAndVibrate, 0, "a.oga",
         false, ""},
        {R"(<reminder vibrate="0"/>)", RingType::Vibrate, 0, "(no sound)", false, ""},
        {R"(<reminder vibrate="45" sound="/s/a.oga"/>)", RingType::Vibrate1Minute, 0, "a.oga",
         false, ""},
        {R"(<reminder vibrate="2" sound="/s/a.oga"/>)", RingType::Vibrate3Seconds, 0, "a.oga",
         false, ""},
        {R"(<reminder vibrate="7" sound="/s/a.oga"/>)", RingType::Vibrate10Seconds, 0, "a.oga",
         false, ""},
        {R"(<reminder vibrate="30" sound="/s/a.oga"/>)", RingType::Vibrate30Seconds, 0, "a.oga",
         false, ""},
        {R"(<reminder vibrate="5" sound="   "/>)", RingType::Vibrate, 0, "(no sound)", false, ""},
        {R"(<reminder vibrate="no" sound="ring.oga"/>)", RingType::Ring, 0, "ring.oga", false, ""},
        {R"(<reminder sound="/s/" volume="55"/>)", RingType::Ring, 4, "/s/", false, ""},
        {R"(<reminder sound="/s/a.oga" volume="0"/>)", RingType::Ring, 10, "a.oga", false, ""},
        {R"(<reminder sound="/s/a.oga" volume="250"/>)", RingType::Ring, 0, "a.oga", false, ""},
        {R"(<reminder sound="/s/a.oga" volume="loud"/>)", RingType::Ring, 0, "a.oga", false, ""},
        {R"(<reminder sound="/s/a.oga" volume="1"/>)", RingType::Ring, 9, "a.oga", false, ""},
        {R"(<reminder sound="/s/a.oga" volume="20"/>)", RingType::Ring, 8, "a.oga", false, ""},
        {R"(<reminder sound="/s/a.oga" volume="91"/>)", RingType::Ring, 0, "a.oga", false, ""},
        {R"(<reminder sysoverride="true"><message>   </message></reminder>)", RingType::Silent, 0,
         "(no sound)", true, ""},
        {R"(<reminder><message>  Wake up</message></reminder>)", RingType::Silent, 0, "(no sound)",
         false, "  Wake up"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.element);
        TaskModel model = alarm(c.element);
        AlarmEditor editor(nullptr, model, context);
        editor.show();
        EXPECT_EQ(editor.ringTypeList().currentIndex(), static_cast<int>(c.ringType));
        EXPECT_EQ(editor.volumeList().currentIndex(), c.volume);
        EXPECT_EQ(editor.soundField().text().toStdString(), c.sound);
        EXPECT_EQ(editor.overrideBox().isChecked(), c.override);
        EXPECT_EQ(editor.messageField().text().toStdString(), c.message);
        EXPECT_EQ(soundControlsShown(editor), playsSound(c.ringType));
        // Filling the controls must not count as an edit, or Done on an untouched alarm would
        // rewrite it.
        EXPECT_EQ(editor.flags(), EditorFlags());
    }
}

TEST_F(AlarmEditorTest, DoneWritesWhatEachRingTypeHolds) {
    using Vibration = Reminder::Vibration;
    // The alarm below holds volume 55, which opens as list entry 4; writing that entry back gives
    // 100 - 4 * 10 = 60, hence 60 here and not 55. The message loses its outer spaces.
    const auto ringing = [](Vibration vibration, int delay) {
        return Reminder{.message = "Hi",
                        .sound = "/s/a.oga",
                        .volume = 60,
                        .vibration = vibration,
                        .ringDelay = std::chrono::seconds(delay),
                        .systemOverride = true};
    };
    const struct {
        RingType type;
        Reminder written;
    } kCases[] = {
        {RingType::Ring, ringing(Vibration::None, 0)},
        {RingType::RingAndVibrate, ringing(Vibration::VibrateThenRing, 0)},
        {RingType::Vibrate, Reminder{.message = "Hi", .vibration = Vibration::VibrateOnly}},
        {RingType::Vibrate3Seconds, ringing(Vibration::VibrateThenRing, 3)},
        {RingType::Vibrate5Seconds, ringing(Vibration::VibrateThenRing, 5)},
        {RingType::Vibrate10Seconds, ringing(Vibration::VibrateThenRing, 10)},
        {RingType::Vibrate30Seconds, ringing(Vibration::VibrateThenRing, 30)},
        {RingType::Vibrate1Minute, ringing(Vibration::VibrateThenRing, 60)},
        {RingType::Silent, Reminder{.message = "Hi"}},
    };
    for (const auto& c : kCases) {
        const int index = static_cast<int>(c.type);
        SCOPED_TRACE(index);
        TaskModel model = alarm(R"(<reminder sound="/s/a.oga" volume="55" sysoverride="true">)"
                                "<message>  Hi </message></reminder>");
        AlarmEditor editor(nullptr, model, context);
        editor.show();
        // Through another entry, so that Ring, already selected, counts as a change too.
        editor.ringTypeList().setCurrentIndex((index + 1) % kRingTypeCount);
        editor.ringTypeList().setCurrentIndex(index);
        editor.runCommand(kDoneCommand);
        EXPECT_EQ(editor.result(), QDialog::Accepted);
        EXPECT_EQ(editor.flags().result(), EditorFlags(EditorFlags::FieldsChanged));
        EXPECT_EQ(model.document.reminder(), c.written);
        const std::string text = model.document.serialize();
        // The sound, volume and override stay out of an alarm that plays nothing.
        EXPECT_EQ(text.find("volume=") != std::string::npos, playsSound(c.type)) << text;
        EXPECT_EQ(text.find("sysoverride=") != std::string::npos, playsSound(c.type)) << text;
        ASSERT_EQ(model.document.schedules().size(), 1u);
        EXPECT_EQ(*model.document.schedules()[0], scheduleOf("minutes=0 hours=7"));
        EXPECT_TRUE(boxTexts().empty());
    }
}

TEST_F(AlarmEditorTest, RingWithoutASoundWarnsWithTheFocusOnTheSoundAndTestsNothing) {
    const std::string copy = useCopyingReminder();
    TaskModel model = alarm("<reminder/>");
    const std::string before = model.document.serialize();
    AlarmEditor editor(nullptr, model, context);
    editor.show();
    EXPECT_FALSE(soundControlsShown(editor));
    editor.ringTypeList().setFocus();
    // Home selects the first entry, Ring, with a real key, so the sound controls must appear in
    // answer to the user's choice and not just when the editor opens.
    QTest::keyClick(&editor.ringTypeList(), Qt::Key_Home);
    EXPECT_EQ(editor.ringTypeList().currentIndex(), static_cast<int>(RingType::Ring));
    EXPECT_TRUE(soundControlsShown(editor));

    editor.runCommand(kDoneCommand);
    EXPECT_EQ(editor.focusWidget(), &editor.soundField());
    EXPECT_TRUE(editor.isVisible());
    editor.runCommand(kTestAlarm);
    EXPECT_EQ(boxTexts(), std::vector<std::string>(2, "Please, select sound to play."));
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(model.document.serialize(), before);

    // Back to Silent: nothing needs a sound, and the element keeps no attribute.
    QTest::keyClick(&editor.ringTypeList(), Qt::Key_End);
    EXPECT_FALSE(soundControlsShown(editor));
    editor.runCommand(kDoneCommand);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_NE(model.document.serialize().find("<reminder />"), std::string::npos)
        << model.document.serialize();
}

TEST_F(AlarmEditorTest, NameChecksWarnAskAndAcceptALetterCaseChange) {
    // The temporary stream closes at the end of the statement, so the file is whole when the store
    // looks. This task is disabled while the alarm is enabled: a disabled task takes up its name
    // too.
    std::ofstream(m_store.taskFilePath("Nap", taskdoc::TaskState::Disabled))
        << "<task appname=\"x\"/>";
    TaskModel model = alarm("<reminder/>");
    AlarmEditor editor(nullptr, model, context);
    editor.show();
    retype(editor.nameField(), "  ");
    editor.runCommand(kDoneCommand);
    retype(editor.nameField(), "a/b");
    editor.runCommand(kDoneCommand);
    retype(editor.nameField(), "Nap");
    editor.runCommand(kDoneCommand);  // answered No
    EXPECT_EQ(editor.focusWidget(), &editor.nameField());
    EXPECT_TRUE(editor.isVisible());
    // boxTexts() holds the boxes in the order they came, so this also shows that each of the three
    // names was stopped by one box of its own.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{
                              "Please, specify not empty task name.",
                              "A task name can't contain '/'.",
                              "The Alarm 'Nap' is already exist.\nWould you like to replace it "
                              "anyway?",
                          }));
    EXPECT_EQ(shown().back().caption, "Warning");

    // A change of letter case only is a rename, which asks nothing: no other task has the name.
    retype(editor.nameField(), " WAKE ");
    editor.runCommand(kDoneCommand);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(editor.flags().result(), EditorFlags(EditorFlags::NameChanged));
    EXPECT_EQ(model.name, "WAKE");
    EXPECT_EQ(boxTexts().size(), 3u);
}

TEST_F(AlarmEditorTest, TestAlarmWithNothingChangedRunsTheReminderOnTheDocumentAsItIs) {
    const std::string copy = useCopyingReminder();
    TaskModel model = alarm(R"(<reminder sound="/s/a.oga"><message>Tea</message></reminder>)");
    const std::string before = model.document.serialize();
    AlarmEditor editor(nullptr, model, context);
    editor.show();
    editor.runCommand(kTestAlarm);
    ASSERT_TRUE(appears(copy));
    EXPECT_EQ(readFile(copy), before);
    // The copy is named after the alarm, which is what the reminder's window shows as its title.
    EXPECT_TRUE(readFile(copy + ".path").ends_with("/Wake.task\n")) << readFile(copy + ".path");
    EXPECT_EQ(editor.flags(), EditorFlags());
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(AlarmEditorTest, TestAlarmWritesTheChangeAndDoneStillRenames) {
    const std::string copy = useCopyingReminder();
    TaskModel model = alarm(R"(<reminder sound="/s/a.oga"/>)");
    AlarmEditor editor(nullptr, model, context);
    editor.show();
    retype(editor.nameField(), "Early");
    editor.messageField().setFocus();
    QTest::keyClicks(&editor.messageField(), "Up!");
    editor.runCommand(kTestAlarm);
    ASSERT_TRUE(appears(copy));
    EXPECT_NE(readFile(copy).find("<message>Up!</message>"), std::string::npos);
    // The test rings under the name as typed.
    EXPECT_TRUE(readFile(copy + ".path").ends_with("/Early.task\n")) << readFile(copy + ".path");

    editor.runCommand(kDoneCommand);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(model.name, "Early");
    // NameChanged shows that the test alarm left the rename for Done, and FieldsChanged that the
    // edited message still reaches the caller as a change.
    EXPECT_EQ(editor.flags().result(),
              EditorFlags(EditorFlags::NameChanged | EditorFlags::FieldsChanged));
    EXPECT_EQ(model.document.reminder()->message, "Up!");
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint;
        // False lets the event go on to the widget; true would swallow the paint.
        return false;
    }
};

bool processGone(pid_t pid) {
    // A zombie keeps its /proc entry until it is reaped.
    return !std::filesystem::exists("/proc/" + std::to_string(pid));
}

TEST_F(AlarmEditorTest, WhileTheTestRingsTheEditorAnswersKeysAndPaintsAndTheReminderIsReaped) {
    // A stand-in reminder that rings until the file "dismiss" appears.
    const std::string pidFile = m_home.file("reminder.pid");
    const std::string dismiss = m_home.file("dismiss");
    // $$ is the shell's own process id, and the shell is what the editor started, so this is the
    // id of the child to be reaped. It goes through ".part" and mv so that stol does not meet an
    // empty file.
    useReminder("echo $$ > \"" + pidFile + ".part\" && mv \"" + pidFile + ".part\" \"" + pidFile +
                "\"\nwhile [ ! -e \"" + dismiss + "\" ]; do sleep 0.05; done\n");
    TaskModel model = alarm(R"(<reminder sound="/s/a.oga"/>)");
    AlarmEditor editor(nullptr, model, context);
    editor.show();
    // Without an exposed window the message field would get no paint events to count.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    editor.runCommand(kTestAlarm);
    ASSERT_TRUE(appears(pidFile));
    const pid_t pid = static_cast<pid_t>(std::stol(readFile(pidFile)));
    // Shows that the reminder is still running; otherwise the checks below could pass with no
    // alarm ringing at the same time.
    ASSERT_FALSE(processGone(pid));

    // The alarm rings, and the editor takes keys and paints them.
    PaintCounter paints(editor.messageField());
    editor.messageField().setFocus();
    QTest::keyClicks(&editor.messageField(), "Tea");
    EXPECT_EQ(editor.messageField().text(), "Tea");
    // Typing just schedules the repaint; the event loop turned by qWaitFor delivers it. An editor
    // blocked by the reminder would leave the count at 0.
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }, 5000));
    // A second test while the first rings starts nothing: one test copy, the first one's.
    editor.runCommand(kTestAlarm);
    // The test copies are kept in "tmp" under the home folder; a default-constructed iterator is
    // the end, so the distance is the number of entries.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_home.file("tmp")),
                            std::filesystem::directory_iterator()),
              1);

    // Dismissed: the reminder is reaped (no zombie) and its copy removed.
    m_home.write("dismiss", "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(pid); }, 10000));
    // No further wait is needed: TestAlarmRun::checkEnd releases the TestAlarm in the same call in
    // which finished() reports the end, so the copy goes before the loop above looks at the
    // process again.
    EXPECT_TRUE(std::filesystem::is_empty(m_home.file("tmp")));
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(AlarmEditorTest, AReminderThatCannotStartIsReported) {
    m_settings.write(settings::Hive::LocalMachine, settings::kBravikKey, settings::kReminderPath,
                     settings::Value::string(m_home.file("no-such-reminder")));
    TaskModel model = alarm("<reminder/>");
    AlarmEditor editor(nullptr, model, context);
    editor.show();
    editor.runCommand(kTestAlarm);
    ASSERT_EQ(boxTexts().size(), 1u);
    // rfind at position 0 tests how the text starts; just this first line is fixed, and the full
    // text is printed if it differs.
    EXPECT_EQ(boxTexts()[0].rfind("Can't test alarm\n", 0), 0u) << boxTexts()[0];
    EXPECT_TRUE(editor.isVisible());
}

TEST_F(AlarmEditorTest, TemplateModeLocksTheNameAndTheTemplateIsWrittenOnlyAfterAChange) {
    // The handler is set before the call, because editAlarmTemplate runs the editor modally and
    // returns after it has closed. Done inside the handler is what ends it.
    whenModal<AlarmEditor>([](AlarmEditor& editor) {
        EXPECT_FALSE(editor.nameField().isEnabled());
        EXPECT_EQ(editor.nameField().text(), "Default");
        editor.runCommand(kDoneCommand);
    });
    EXPECT_FALSE(editAlarmTemplate(nullptr, context));
    // The path is asked for reading and comes back although the file does not exist yet; the same
    // path later serves to see the template appear.
    const std::optional<std::string> path = m_store.alarmTemplatePath(
        taskdoc::AccessMode::Reading, context.strings.string(resources::ids::bravikmc::kTemplates));
    ASSERT_TRUE(path);
    EXPECT_FALSE(std::filesystem::exists(*path));

    whenModal<AlarmEditor>([](AlarmEditor& editor) {
        editor.messageField().setFocus();
        QTest::keyClicks(&editor.messageField(), "Rise");
        editor.runCommand(kDoneCommand);
        EXPECT_EQ(editor.flags().result(), EditorFlags(EditorFlags::FieldsChanged));
    });
    EXPECT_TRUE(editAlarmTemplate(nullptr, context));
    EXPECT_TRUE(std::filesystem::exists(*path));

    // New alarms start from the template now.
    const taskdoc::TaskDocument next =
        newAlarmDocument(m_store, m_settings, context.strings, m_home.file("sounds"));
    EXPECT_EQ(next.reminder()->message, "Rise");
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(AlarmEditorTest, NewAlarmWithoutATemplateRingsTheClockSound) {
    using Vibration = Reminder::Vibration;
    const std::string sounds = m_home.file("sounds");
    const struct {
        // A bare file name is placed in the sounds folder and an absolute path is kept.
        // "*VIBRATE*" is recognised in small letters too, and "*none*", an empty value and a
        // missing one all give a silent alarm.
        const char* value;  // nullptr: no value
        Reminder reminder;
        RingType opensAs;
    } kCases[] = {
        {"alarm.oga", Reminder{.sound = sounds + "/alarm.oga"}, RingType::Ring},
        {"/opt/ring.wav", Reminder{.sound = "/opt/ring.wav"}, RingType::Ring},
        {"*VIBRATE*", Reminder{.vibration = Vibration::VibrateOnly}, RingType::Vibrate},
        {"*vibrate*", Reminder{.vibration = Vibration::VibrateOnly}, RingType::Vibrate},
        {"*none*", Reminder{}, RingType::Silent},
        {"", Reminder{}, RingType::Silent},
        {nullptr, Reminder{}, RingType::Silent},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.value ? c.value : "(none)");
        if (c.value) {
            m_settings.write(settings::Hive::CurrentUser, editing::kClockSoundKey,
                             editing::kClockSoundValue, settings::Value::string(c.value));
        } else {
            // Written first, so that the delete finds it whatever the store was seeded with.
            m_settings.write(settings::Hive::CurrentUser, editing::kClockSoundKey,
                             editing::kClockSoundValue, settings::Value::string("x"));
            m_settings.deleteValue(settings::Hive::CurrentUser, editing::kClockSoundKey,
                                   editing::kClockSoundValue);
        }
        // This test saves no template, so the document is built from the setting and fixed
        // defaults. The checks that follow cover what does not depend on the sound: the program,
        // the command line and one schedule at 08:00.
        TaskModel model{newAlarmDocument(m_store, m_settings, context.strings, sounds), "Alarm 1",
                        taskdoc::TaskState::Enabled};
        EXPECT_EQ(model.document.reminder(), c.reminder);
        EXPECT_EQ(model.document.appName(), reminderProgramPath(m_settings));
        EXPECT_EQ(model.document.commandLine(), "-t $(Time) $(Taskpath)");
        ASSERT_EQ(model.document.schedules().size(), 1u);
        EXPECT_EQ(*model.document.schedules()[0], scheduleOf("minutes=0 hours=8"));
        // The editor is built but not shown: the ring type has to be recognised by the
        // constructor.
        AlarmEditor editor(nullptr, model, context);
        EXPECT_EQ(editor.ringTypeList().currentIndex(), static_cast<int>(c.opensAs));
        EXPECT_EQ(editor.flags(), EditorFlags());
    }
}

TEST_F(AlarmEditorTest, TheSoundChooserOpensAtTheAlarmsSoundAndItsChoiceIsWritten) {
    // Two files whose names sort as Bell, Gong, so that Key_Up from Gong lands on Bell.
    for (const char* name : {"Bell.oga", "Gong.oga"}) {
        m_home.write(std::string("bells/") + name, "");
    }
    TaskModel model = alarm(R"(<reminder sound=")" + m_home.file("bells/Gong.oga") + R"("/>)");
    AlarmEditor editor(nullptr, model, context);
    editor.show();
    std::string opened;
    std::string selected;
    whenModal<FileChooser>([&](FileChooser& chooser) {
        opened = chooser.folder();
        // The current item is null when nothing is selected; selected then stays empty, and the
        // comparison below fails instead of the test crashing.
        if (const QListWidgetItem* item = chooser.list().currentItem()) {
            selected = item->text().toStdString();
        }
        QTest::keyClick(&chooser.list(), Qt::Key_Up);
        QTest::keyClick(&chooser.list(), Qt::Key_Return);
        // Started elsewhere, the keys may have opened a folder instead of picking a sound.
        if (chooser.isVisible()) {
            // Ends the modal loop; a chooser left open would keep the keyClick below from
            // returning.
            chooser.reject();
        }
    });
    editor.soundField().setFocus();
    // The chooser runs inside this call, so opened and selected are filled in when it returns.
    QTest::keyClick(&editor.soundField(), Qt::Key_Return);
    EXPECT_EQ(opened, m_home.file("bells"));
    EXPECT_EQ(selected, "Gong.oga");
    EXPECT_EQ(editor.soundField().text().toStdString(), "Bell.oga");
    editor.runCommand(kDoneCommand);
    // The field shows the bare name, while the document keeps the full path.
    EXPECT_EQ(readAlarmSettings(model.document.reminder()).soundPath,
              m_home.file("bells/Bell.oga"));
}

TEST_F(AlarmEditorTest, TheGermanEditorFitsItsWindowsWidth) {
    // The German texts are the longest: a field wider than the form's visible width would run
    // under the scroll bar, past the window's edge.
    m_home.write("program/placeholder", "");
    std::filesystem::copy_file(BRAVIKMC_GERMAN_SATELLITE, m_home.file("program/bravikmc.0407.mui"));
    resources::ScopedResourceModule german(resources::bravikmcResources(),
                                           m_home.file("program/bravikmc"));
    // 0x0407 is the language id of German (Germany), the same number as in the satellite's file
    // name.
    ASSERT_TRUE(german.module().loadSatellite(0x0407));
    const EditorContext germanContext{
        german.module(), {"de_DE", "de_DE"}, m_store, m_settings, context.now};
    ui::PhoneWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Ring and vibrate: every control of the form is shown.
    TaskModel model =
        alarm(R"(<reminder vibrate="true" sound="/usr/share/sounds/ein-langer-weckton.oga" )"
              R"(volume="80"><message>Zeit zum Aufstehen</message></reminder>)");
    AlarmEditor editor(&window, model, germanContext);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QTest::qWait(100);
    // Hidden controls are skipped below, so without this the sound controls could go unmeasured.
    ASSERT_TRUE(soundControlsShown(editor));
    EXPECT_LE(editor.frameGeometry().width(), window.frameGeometry().width());

    auto* area = editor.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    const int visible = area->viewport()->width();
    EXPECT_LE(area->widget()->width(), visible);
    for (QWidget* field : area->widget()->findChildren<QWidget*>()) {
        // Asks about visibility within the form; a hidden control takes up no room in the layout,
        // so its position means nothing.
        if (!field->isVisibleTo(area->widget())) {
            continue;
        }
        // findChildren also returns nested widgets, whose positions are relative to their own
        // parents; mapTo brings them all into the viewport's coordinates.
        const QRect shown(field->mapTo(area->viewport(), QPoint(0, 0)), field->size());
        // QRect::right() is left + width - 1: in a viewport 240 wide, a field at 0 that fills it
        // has its right at 239, which just passes.
        EXPECT_LE(shown.right(), visible - 1)
            << field->metaObject()->className() << " \""
            << field->property("text").toString().toStdString() << "\" " << shown.width()
            << " px wide at " << shown.x() << ", at least " << field->minimumSizeHint().width();
    }
}

}  // namespace
}  // namespace bravik::console
