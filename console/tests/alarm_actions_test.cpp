// alarm_actions_test.cpp - New Alarm and Edit on an alarm from the main window: the file, the
// list and the scheduler starts agree after each.
#include <QApplication>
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

class AlarmActionsTest : public ConsoleFixture {
protected:
    const EditorContext m_context{m_resources.module(), descriptionLocales(m_resources.module()),
                                  m_tasks, m_settings};
    ProgramEditors m_programEditors{m_context};
};

TEST_F(AlarmActionsTest, NewAlarmByKeyAndMenuWritesTheNextAlarmFileAndSelectsIt) {
    writeTask("Backup", {"minutes=\"0\""});
    openWindow();
    std::vector<std::string> names;
    m_editors.onEdit([&](TaskModel& model) {
        names.push_back(model.name);
        // The built-in default alarm: no template has been written.
        EXPECT_TRUE(model.document.hasReminder());
        EXPECT_EQ(model.document.commandLine(), "-t $(Time) $(Taskpath)");
        return EditorFlags(EditorFlags::FieldsChanged);
    });
    press(Qt::Key_1);
    EXPECT_TRUE(exists(taskPath("Alarm 1")));
    EXPECT_EQ(this->names(), (std::vector<std::string>{"Alarm 1", "Backup"}));
    EXPECT_EQ(list().selectedIndex(), 0);
    EXPECT_EQ(schedulerStarts(1), 1);

    choose(kNewAlarm);
    EXPECT_EQ(names, (std::vector<std::string>{"Alarm 1", "Alarm 2"}));
    EXPECT_TRUE(exists(taskPath("Alarm 2")));
    EXPECT_EQ(list().selectedIndex(), 1);
    EXPECT_EQ(schedulerStarts(2), 2);
    EXPECT_TRUE(m_boxes.shown().empty());
}

TEST_F(AlarmActionsTest, NewAlarmThroughTheAlarmEditorAndCancelWritesNothing) {
    openWindow(&m_programEditors);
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
    EXPECT_TRUE(m_boxes.shown().empty());
}

TEST_F(AlarmActionsTest, EditOfAnAlarmRenamesAndRewritesItThroughTheAlarmEditor) {
    writeTask("Nap", {"minutes=\"0\" hours=\"13\""}, taskdoc::TaskState::Enabled, true);
    openWindow(&m_programEditors);
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<AlarmEditor*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->messageField().text(), "Wake up");
        editor->nameField().selectAll();
        QTest::keyClicks(&editor->nameField(), "Siesta");
        editor->messageField().selectAll();
        QTest::keyClicks(&editor->messageField(), "Back to work");
        editor->runCommand(kDoneCommand);
    });
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_FALSE(exists(taskPath("Nap")));
    EXPECT_NE(read(taskPath("Siesta")).find("<message>Back to work</message>"), std::string::npos);
    EXPECT_EQ(names(), (std::vector<std::string>{"Siesta"}));
    EXPECT_EQ(schedulerStarts(1), 1);
    EXPECT_TRUE(m_boxes.shown().empty());
}

}  // namespace
}  // namespace bravik::console::testing
