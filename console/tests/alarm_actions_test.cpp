// alarm_actions_test.cpp - New Alarm and Edit on an alarm from the main window: the file, the
// list and the scheduler starts agree after each.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "console/editors/alarm_editor.h"
#include "console/program_editors.h"
#include "console/tests/console_fixture.h"
#include "resources/bravikmc_ids.h"

namespace bravik::console::testing {
namespace {

using namespace resources::ids::bravikmc;

// Gives null both when no modal dialog is open and when the open one is of another type, so
// callers assert before they use it. It finds an editor only while that editor's own event loop
// runs, hence the calls from zero timers.
AlarmEditor* activeAlarmEditor() {
    return qobject_cast<AlarmEditor*>(QApplication::activeModalWidget());
}

class AlarmActionsTest : public ConsoleFixture {
protected:
    const EditorContext m_context{m_resources.module(), descriptionLocales(m_resources.module()),
                                  m_tasks, m_settings};
    // Must stay below m_context: members are initialised in the order of declaration, and the
    // editors are built from the context.
    ProgramEditors m_programEditors{m_context};
};

TEST_F(AlarmActionsTest, NewAlarmByKeyAndMenuWritesTheNextAlarmFileAndSelectsIt) {
    writeTask("Backup", {"minutes=\"0\""});
    openWindow();
    std::vector<std::string> names;
    // Runs once for each New Alarm and records the name the console proposes. The second run has
    // to see "Alarm 2", since "Alarm 1" is on disk by then.
    m_editors.onEdit([&](TaskModel& model) {
        names.push_back(model.name);
        // The built-in default alarm: no template has been written.
        EXPECT_TRUE(model.document.hasReminder());
        EXPECT_EQ(model.document.commandLine(), "-t $(Time) $(Taskpath)");
        return EditorFlags(EditorFlags::FieldsChanged);
    });
    press(Qt::Key_1);
    EXPECT_TRUE(exists(taskPath("Alarm 1")));
    // this-> is needed because the local vector hides the fixture's names().
    EXPECT_EQ(this->names(), (std::vector<std::string>{"Alarm 1", "Backup"}));
    // The new entry is written after "Backup" but sorts before it, so the selection must be on
    // index 0 and not on the last entry.
    EXPECT_EQ(list().selectedIndex(), 0);
    EXPECT_EQ(schedulerStarts(1), 1);

    choose(kNewAlarm);
    EXPECT_EQ(names, (std::vector<std::string>{"Alarm 1", "Alarm 2"}));
    EXPECT_TRUE(exists(taskPath("Alarm 2")));
    EXPECT_EQ(list().selectedIndex(), 1);
    // The count runs from the start of the test, so one start for each alarm makes 2 here.
    EXPECT_EQ(schedulerStarts(2), 2);
    EXPECT_TRUE(m_boxes.shown().empty());
}

TEST_F(AlarmActionsTest, NewAlarmThroughTheAlarmEditorAndCancelWritesNothing) {
    openWindow(&m_programEditors);
    // Queued before the key press, because press() does not return until the modal editor has
    // closed. The timer fires inside the editor's event loop and ends it with Cancel.
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<AlarmEditor*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        editor->runCommand(kCancelCommand);
    });
    press(Qt::Key_1);
    EXPECT_TRUE(names().empty());
    EXPECT_FALSE(exists(taskPath("Alarm 1")));

    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<AlarmEditor*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        // The cancelled run used up no number: "Alarm 1" is offered again.
        EXPECT_EQ(editor->nameField().text(), "Alarm 1");
        editor->messageField().setFocus();
        QTest::keyClicks(&editor->messageField(), "Stand up");
        editor->runCommand(kDoneCommand);
    });
    press(Qt::Key_1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Alarm 1"}));
    EXPECT_NE(read(taskPath("Alarm 1")).find("<message>Stand up</message>"), std::string::npos);
    EXPECT_EQ(list().selectedIndex(), 0);
    EXPECT_EQ(schedulerStarts(1), 1);

    // Done with every default kept writes the new alarm as well.
    QTimer::singleShot(0, [] {
        ASSERT_NE(activeAlarmEditor(), nullptr);
        // F1 takes the same way out as kDoneCommand in the run before, this time without touching
        // a field.
        QTest::keyClick(activeAlarmEditor(), Qt::Key_F1);
    });
    press(Qt::Key_1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Alarm 1", "Alarm 2"}));
    const std::string written = read(taskPath("Alarm 2"));
    EXPECT_NE(written.find("<reminder"), std::string::npos) << written;
    // No field was edited, so the reminder and the hour come from the defaults; Done writes them
    // out in full.
    EXPECT_NE(written.find("hours=\"8\""), std::string::npos) << written;
    EXPECT_EQ(list().selectedIndex(), 1);
    EXPECT_EQ(schedulerStarts(2), 2);
    EXPECT_TRUE(m_boxes.shown().empty());
}

TEST_F(AlarmActionsTest, TheDefaultAlarmIsWhatNewAlarmStartsFromAfterARestart) {
    openWindow(&m_programEditors);
    QTimer::singleShot(0, [] {
        AlarmEditor* editor = activeAlarmEditor();
        ASSERT_NE(editor, nullptr);
        // The default alarm is a template and not a task file, so its name cannot be edited.
        EXPECT_FALSE(editor->nameField().isEnabled());
        editor->messageField().setFocus();
        QTest::keyClicks(&editor->messageField(), "Tea time");
        editor->ringTypeList().setFocus();
        // Home first, so that the two Down presses end on the third entry whatever was selected
        // when the editor opened.
        QTest::keyClick(&editor->ringTypeList(), Qt::Key_Home);  // Ring
        QTest::keyClick(&editor->ringTypeList(), Qt::Key_Down);  // Ring and Vibrate
        QTest::keyClick(&editor->ringTypeList(), Qt::Key_Down);  // Vibrate
        QTest::keyClick(editor, Qt::Key_F1);
    });
    m_window->runCommand(kDefaultAlarm);
    // The first window is destroyed before the second is built, so the message and ring type
    // checked below cannot come from its memory.
    m_window.reset();

    // The console starts again: a new store and new editors, as in a new process.
    taskdoc::TaskStore tasks(m_settings);
    // Refers to the new store and not to m_tasks; m_settings is shared with the first console and
    // carries what was saved.
    const EditorContext context{m_resources.module(), descriptionLocales(m_resources.module()),
                                tasks, m_settings};
    ProgramEditors editors(context);
    ConsoleMainWindow window({m_settings, tasks, m_resources.module(), editors, m_theme});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The default alarm is opened first and closed with Done unchanged, so the New Alarm pass also
    // shows that such a Done keeps the saved values.
    for (const unsigned command : {kDefaultAlarm, kNewAlarm}) {
        QString message;
        // No list entry has index -1, so the check below fails if the timer's function never
        // reached the editor.
        int ringType = -1;
        // Capturing by reference works because runCommand returns only after the editor has
        // closed, while message and ringType are still in scope.
        QTimer::singleShot(0, [&] {
            AlarmEditor* editor = activeAlarmEditor();
            ASSERT_NE(editor, nullptr);
            message = editor->messageField().text();
            ringType = editor->ringTypeList().currentIndex();
            QTest::keyClick(editor, Qt::Key_F1);
        });
        window.runCommand(command);
        EXPECT_EQ(message, "Tea time") << command;
        EXPECT_EQ(ringType, static_cast<int>(RingType::Vibrate)) << command;
    }
    const std::string written = read(taskPath("Alarm 1"));
    EXPECT_NE(written.find("<message>Tea time</message>"), std::string::npos) << written;
    EXPECT_TRUE(m_boxes.shown().empty());
}

TEST_F(AlarmActionsTest, EditOfAnAlarmRenamesAndRewritesItThroughTheAlarmEditor) {
    // The last argument adds the reminder with the message "Wake up" that the editor is expected
    // to show.
    writeTask("Nap", {"minutes=\"0\" hours=\"13\""}, taskdoc::TaskState::Enabled, true);
    openWindow(&m_programEditors);
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<AlarmEditor*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->messageField().text(), "Wake up");
        // Selecting everything makes the typed text replace the old name; otherwise it would be
        // inserted into "Nap".
        editor->nameField().selectAll();
        QTest::keyClicks(&editor->nameField(), "Siesta");
        editor->messageField().selectAll();
        QTest::keyClicks(&editor->messageField(), "Back to work");
        editor->runCommand(kDoneCommand);
    });
    // Nothing is selected after loading, so Down picks the first entry and Return then edits it.
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_FALSE(exists(taskPath("Nap")));
    EXPECT_NE(read(taskPath("Siesta")).find("<message>Back to work</message>"), std::string::npos);
    EXPECT_EQ(names(), (std::vector<std::string>{"Siesta"}));
    // Name and content both changed, yet the edit counts as one update with one scheduler start.
    EXPECT_EQ(schedulerStarts(1), 1);
    EXPECT_TRUE(m_boxes.shown().empty());
}

}  // namespace
}  // namespace bravik::console::testing
