// console_fixture.h - a console on a fresh device for widget tests: a temporary home, the
// console's resources, scripted message boxes, stand-in editors and a recorder in place of the
// scheduler.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/resource_module.h"
#include "console/console_main_window.h"
#include "platform/settings_store.h"
#include "taskdoc/task_store.h"
#include "testsupport/temp_home.h"
#include "ui/home_theme.h"
#include "ui/testing/scripted_message_boxes.h"

namespace bravik::console::testing {

// Editors that run a test's function on the model instead of a dialog.
class StandInEditors final : public EditorLauncher {
public:
    using Edit = std::function<EditorFlags(TaskModel&)>;

    EditorFlags editTask(QWidget*, TaskModel& model) override;
    EditorFlags editAlarm(QWidget*, TaskModel& model) override;
    // The default alarm's editor is counted as a run and cancelled.
    bool editAlarmTemplate(QWidget*) override {
        ++m_runs;
        return false;
    }

    // What the next editor does; without one it is cancelled.
    void onEdit(Edit edit) { m_edit = std::move(edit); }
    int runs() const { return m_runs; }

private:
    Edit m_edit;
    int m_runs = 0;
};

class ConsoleFixture : public ::testing::Test {
protected:
    ConsoleFixture();
    ~ConsoleFixture() override;

    // Writes a task file: schedules are the attribute lists of its schedule elements.
    void writeTask(const std::string& name, const std::vector<std::string>& schedules,
                   taskdoc::TaskState state = taskdoc::TaskState::Enabled, bool alarm = false);
    std::string taskPath(const std::string& name,
                         taskdoc::TaskState state = taskdoc::TaskState::Enabled);
    bool exists(const std::string& path) const;
    std::string read(const std::string& path) const;

    // The main window, shown and active, with the list loaded; its items open the stand-in
    // editors unless editors is given.
    ConsoleMainWindow& openWindow(EditorLauncher* editors = nullptr);
    TaskListControl& list() { return m_window->list(); }
    std::vector<std::string> names();
    void press(Qt::Key key, int times = 1);
    // Opens the Actions soft key and chooses its entry of the command.
    void choose(unsigned command);

    // The number of scheduler starts, after waiting for expected of them and a little longer.
    int schedulerStarts(int expected);

    testsupport::TempHome m_home;
    testsupport::ScopedEnvironment m_locale{"LC_ALL", std::string("en_US.UTF-8")};
    testsupport::ScopedEnvironment m_record;
    resources::ScopedResourceModule m_resources;
    platform::SettingsStore m_settings;
    ui::HomeTheme m_theme{m_settings};
    taskdoc::TaskStore m_tasks;
    ui::testing::ScriptedMessageBoxes m_boxes;
    ui::ScopedMessageBoxes m_installedBoxes{m_boxes};
    StandInEditors m_editors;
    std::unique_ptr<ConsoleMainWindow> m_window;
};

}  // namespace bravik::console::testing
