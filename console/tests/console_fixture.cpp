// console_fixture.cpp - a console on a fresh device for widget tests.
#include "console/tests/console_fixture.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "resources/bravikmc_resources.h"
#include "ui/menu_builder.h"

namespace bravik::console::testing {

EditorFlags StandInEditors::editTask(QWidget*, TaskModel& model) {
    ++m_runs;
    // m_edit is kept after the run, so the same function serves each later editor until onEdit
    // replaces it. Without one the flags are empty, which means cancelled.
    const EditorFlags result = m_edit ? m_edit(model) : EditorFlags{};
    // As the editors' Done does before they close.
    if (result.bits() != 0 && model.write) {
        // The write happens before the return, so a failure in it comes up while the editor call
        // is still running.
        model.write(model, result);
    }
    return result;
}

// Tasks and alarms share one function and one run counter; a test tells them apart by the model.
EditorFlags StandInEditors::editAlarm(QWidget* owner, TaskModel& model) {
    return editTask(owner, model);
}

// The members are initialised in the header's order: m_home comes before m_record, which takes its
// path from it, and m_settings before m_tasks.
ConsoleFixture::ConsoleFixture()
    : m_record("BRAVIK_RECORD_FILE", m_home.file("scheduler-starts")),
      m_resources(resources::bravikmcResources()),
      m_settings(platform::SettingsStore::openDefault()),
      m_tasks(m_settings) {
    // The console starts whatever program this setting names. The recorder adds a line to the
    // record file instead, and schedulerStarts counts those lines.
    m_settings.write(settings::Hive::LocalMachine, settings::kBravikKey, settings::kSchedulerPath,
                     settings::Value::string(RECORDER_PATH));
    // writeTask opens its file directly, and a stream does not create missing folders.
    m_tasks.ensureTasksFolder();
}

ConsoleFixture::~ConsoleFixture() {
    // The window goes first, while the store, settings, theme and resources it refers to still
    // exist.
    m_window.reset();
}

void ConsoleFixture::writeTask(const std::string& name, const std::vector<std::string>& schedules,
                               taskdoc::TaskState state, bool alarm) {
    std::string xml = "<?xml version=\"1.0\"?>\n<task appname=\"/bin/true\"><schedules>";
    for (const std::string& schedule : schedules) {
        // The attribute text goes in unescaped: minutes="0" becomes <schedule minutes="0"/>. An
        // empty list leaves an empty schedules element.
        xml += "<schedule " + schedule + "/>";
    }
    xml += "</schedules>";
    if (alarm) {
        xml += "<reminder><message>Wake up</message></reminder>";
    }
    xml += "</task>\n";
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    // A file already at that path is overwritten.
    std::ofstream(taskPath(name, state), std::ios::binary) << xml;
}

std::string ConsoleFixture::taskPath(const std::string& name, taskdoc::TaskState state) {
    return m_tasks.taskFilePath(name, state);
}

bool ConsoleFixture::exists(const std::string& path) const {
    return std::filesystem::exists(path);
}

std::string ConsoleFixture::read(const std::string& path) const {
    // A file that does not exist reads as an empty string; schedulerStarts relies on this before
    // the first start.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

ConsoleMainWindow& ConsoleFixture::openWindow(EditorLauncher* editors) {
    m_theme.loadTheme();
    // On a second call the new window is built before the assignment destroys the old one.
    // References to the earlier window or its list are invalid from then on.
    m_window = std::make_unique<ConsoleMainWindow>(ConsoleServices{
        m_settings, m_tasks, m_resources.module(), editors ? *editors : m_editors, m_theme});
    m_window->show();
    m_window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    return *m_window;
}

std::vector<std::string> ConsoleFixture::names() {
    std::vector<std::string> result;
    for (int i = 0; i < list().count(); ++i) {
        result.push_back(list().itemAt(i)->name());
    }
    return result;
}

void ConsoleFixture::press(Qt::Key key, int times) {
    // A key that opens a modal editor holds keyClick until the editor closes, so whatever drives
    // that editor must be queued beforehand.
    for (int i = 0; i < times; ++i) {
        QTest::keyClick(&list(), key);
    }
}

void ConsoleFixture::choose(unsigned command) {
    QTest::keyClick(&list(), Qt::Key_F1);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // Down from no active entry goes to the first enabled one, skipping separators and greyed
    // entries, as a user's key presses do.
    for (int i = 0; i < menu->actions().size(); ++i) {
        // One Down for each action is enough to pass every entry, so a missing or greyed command
        // ends in the failure below and not in an endless walk round the menu.
        QTest::keyClick(menu, Qt::Key_Down);
        if (ui::commandOf(menu->activeAction()) == command) {
            QTest::keyClick(menu, Qt::Key_Return);
            return;
        }
    }
    // An open popup would take the keys of the following steps. FAIL leaves only this function;
    // the calling test goes on.
    menu->close();
    FAIL() << "no enabled entry for command " << command;
}

int ConsoleFixture::schedulerStarts(int expected) {
    const std::string path = m_home.file("scheduler-starts");
    auto lines = [&] {
        const std::string text = read(path);
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    };
    // A timeout is not reported here: the count returned falls short and the caller's comparison
    // shows it. With expected 0 the wait ends at once and only the pause below is left to catch an
    // unwanted start.
    static_cast<void>(QTest::qWaitFor([&] { return lines() >= expected; }, 3000));
    // A start too many would show up by now.
    QTest::qWait(100);
    return lines();
}

}  // namespace bravik::console::testing
