// main_window_test.cpp - the task actions of the main window, driven by keys and the Actions
// soft key: files, list and scheduler starts agree after each.
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/faults.h"
#include "console/editors/picker_edit.h"
#include "console/editors/task_editor.h"
#include "console/program_editors.h"
#include "console/tests/console_fixture.h"
#include "resources/bravikmc_ids.h"
#include "ui/menu_builder.h"
#include "ui/soft_key_bar.h"

namespace bravik::console::testing {
namespace {

using namespace resources::ids::bravikmc;
using taskdoc::TaskState;

class MainWindowTest : public ConsoleFixture {
protected:
    // The names the store lists, in the list's order, to compare with names().
    std::vector<std::string> namesOnDisk() {
        // Sorts the files by their position in the list, so comparing with names() checks that
        // both hold the same names, not that the order is right. A file the list lacks sorts to
        // the end and makes the result longer; an entry without a file makes it shorter.
        std::vector<std::string> result;
        for (const taskdoc::TaskFile& file : m_tasks.enumerateTaskFiles()) {
            result.push_back(file.taskName);
        }
        const std::vector<std::string> listed = names();
        std::sort(result.begin(), result.end(), [&](const std::string& a, const std::string& b) {
            return std::find(listed.begin(), listed.end(), a) <
                   std::find(listed.begin(), listed.end(), b);
        });
        return result;
    }

    // Runs the selected entry's task editor: its name field is given name, then Done.
    void renameSelectedWithKeys(const std::string& name) {
        QTimer::singleShot(0, [name] {
            auto* editor = qobject_cast<TaskEditor*>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            editor->nameField().selectAll();
            QTest::keyClicks(&editor->nameField(), QString::fromStdString(name));
            QTest::keyClick(editor, Qt::Key_F1);
        });
        press(Qt::Key_Return);
    }

    const EditorContext m_context{m_resources.module(), descriptionLocales(m_resources.module()),
                                  m_tasks, m_settings};
    ProgramEditors m_programEditors{m_context};
};

TEST_F(MainWindowTest, NewTaskFromTheEmptyListWritesTheFileAndSelectsTheEntry) {
    openWindow();
    m_editors.onEdit([](TaskModel& model) {
        EXPECT_EQ(model.name, "Task 1");
        model.document.setAppName("/bin/true");
        // A schedule with nothing set restricts nothing, which the list shows as "every minute".
        auto schedule = std::make_shared<taskdoc::Schedule>();
        model.document.replaceSchedules({schedule});
        return EditorFlags(EditorFlags::FieldsChanged | EditorFlags::SchedulesChanged);
    });
    press(Qt::Key_2);
    EXPECT_TRUE(exists(taskPath("Task 1")));
    EXPECT_EQ(names(), (std::vector<std::string>{"Task 1"}));
    EXPECT_EQ(list().selectedIndex(), 0);
    EXPECT_EQ(list().itemAt(0)->lines(), (std::vector<std::string>{"every minute"}));
    EXPECT_EQ(schedulerStarts(1), 1);
    EXPECT_TRUE(m_boxes.shown().empty());
}

TEST_F(MainWindowTest, NewTaskThroughTheTaskEditorDrivenWithKeys) {
    // The last argument replaces the clock with a fixed time of 7:30. The new schedule starts from
    // it, so the line "7:30 AM" checked below does not depend on when the test runs.
    const EditorContext context{m_resources.module(), descriptionLocales(m_resources.module()),
                                m_tasks, m_settings, [] {
                                    return taskdoc::toTimeValue({2026, 12, 15, 7, 30});
                                }};
    ProgramEditors editors(context);
    openWindow(&editors);
    bool edited = false;
    // Runs inside the task editor's event loop, which press(Key_2) below starts. The editor's own
    // menu and the schedule editor are opened and closed from within this function.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TaskEditor*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        editor->applicationField().setFocus();
        QTest::keyClicks(&editor->applicationField(), "/bin/true");
        // Menu > Add Schedule opens the schedule editor on 7:30 every day; Done keeps it.
        QTest::keyClick(editor, Qt::Key_F2);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        // Down from no active entry lands on the first enabled one, here Add Schedule.
        QTest::keyClick(menu, Qt::Key_Down);
        // Queued before the Return that opens the schedule editor, since that key press does not
        // come back until the schedule editor has closed. A second timer is needed because this
        // function is itself held up there.
        QTimer::singleShot(0, [] {
            QWidget* scheduleEditor = QApplication::activeModalWidget();
            ASSERT_NE(scheduleEditor, nullptr);
            QTest::keyClick(scheduleEditor, Qt::Key_F1);
        });
        QTest::keyClick(menu, Qt::Key_Return);
        // Set only after all the steps above, so the check after the key press shows that the
        // function got this far.
        edited = true;
        QTest::keyClick(editor, Qt::Key_F1);
    });
    press(Qt::Key_2);
    EXPECT_TRUE(edited);
    EXPECT_TRUE(exists(taskPath("Task 1")));
    EXPECT_EQ(names(), (std::vector<std::string>{"Task 1"}));
    EXPECT_EQ(list().selectedIndex(), 0);
    EXPECT_EQ(list().itemAt(0)->lines(), (std::vector<std::string>{"7:30 AM"}));
    EXPECT_EQ(schedulerStarts(1), 1);
    // The text is streamed only when the check fails, and then there is a box to take it from.
    EXPECT_TRUE(m_boxes.shown().empty()) << m_boxes.texts().front();
}

TEST_F(MainWindowTest, NewTaskGivenTheNameOfADisabledTaskReplacesItInPlace) {
    writeTask("X", {}, TaskState::Disabled);
    writeTask("Y", {});
    openWindow();
    m_editors.onEdit([](TaskModel& model) {
        model.name = "X";
        model.document.setAppName("/bin/true");
        model.document.replaceSchedules({std::make_shared<taskdoc::Schedule>()});
        return EditorFlags(EditorFlags::NameChanged | EditorFlags::FieldsChanged);
    });
    choose(kNewTask);
    // The disabled and the enabled task are two different files, so writing the new one does not
    // remove the old; the replacement has to do that, or both would remain under one name.
    EXPECT_FALSE(exists(taskPath("X", TaskState::Disabled)));
    EXPECT_TRUE(exists(taskPath("X")));
    // Still two entries: the new task takes over the entry of "X" instead of adding one.
    EXPECT_EQ(names(), (std::vector<std::string>{"X", "Y"}));
    EXPECT_TRUE(list().itemAt(0)->enabled());
    EXPECT_EQ(list().selectedIndex(), -1);  // replaced in place: the selection does not change
    EXPECT_EQ(schedulerStarts(1), 1);
}

TEST_F(MainWindowTest, CancelledEditorsWriteNothingAndStartNothing) {
    writeTask("a", {"minutes=\"0\""});
    const std::string before = read(taskPath("a"));
    openWindow();
    // No function was given to onEdit, so New Task here and the Edit below both come back with
    // empty flags, as after Cancel.
    press(Qt::Key_2);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(m_editors.runs(), 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(read(taskPath("a")), before);
    // Even with 0 expected this waits a moment, so a start that comes late is still counted.
    EXPECT_EQ(schedulerStarts(0), 0);
}

TEST_F(MainWindowTest, EditWithOnlyTheNameChangedRenamesTheFileAndKeepsItsContent) {
    writeTask("alpha", {"minutes=\"0\""});
    writeTask("mike", {});
    const std::string content = read(taskPath("alpha"));
    openWindow();
    m_editors.onEdit([](TaskModel& model) {
        model.name = "zulu";
        return EditorFlags(EditorFlags::NameChanged);
    });
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_FALSE(exists(taskPath("alpha")));
    // Compared byte for byte, so a rewrite that only changed the layout of the XML would fail here
    // too.
    EXPECT_EQ(read(taskPath("zulu")), content);
    EXPECT_EQ(names(), (std::vector<std::string>{"mike", "zulu"}));
    // The entry moves from index 0 to 1, because "zulu" sorts after "mike", and the selection goes
    // with it.
    EXPECT_EQ(list().selectedIndex(), 1);
    EXPECT_EQ(schedulerStarts(1), 1);
}

TEST_F(MainWindowTest, ReplacingOneOfTwoNamesThatDifferInCaseNamesItAndListsWhatIsOnDisk) {
    // The two files can stand side by side only on a file system that tells upper and lower case
    // apart.
    writeTask("dup", {"minutes=\"0\""});
    writeTask("DUP", {"minutes=\"0\""});
    writeTask("other", {"minutes=\"0\""});
    openWindow(&m_programEditors);
    // The order of the twins is left open; what matters is that "other" comes third, so that three
    // Down presses select it.
    ASSERT_EQ(list().itemAt(2)->name(), "other");
    // The answer has to be ready before the rename, since the question comes up while the editor
    // handles Done.
    m_boxes.answer(ui::MessageAnswer::Yes);
    press(Qt::Key_Down, 3);
    renameSelectedWithKeys("Dup");

    // The question names one task of the name; the rename replaces every task of it, so that
    // no two names in the folder are the same task's.
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    const std::string question = m_boxes.shown()[0].text;
    EXPECT_TRUE(question.find("'dup'") != std::string::npos ||
                question.find("'DUP'") != std::string::npos)
        << question;
    EXPECT_FALSE(exists(taskPath("dup")));
    EXPECT_FALSE(exists(taskPath("DUP")));
    EXPECT_TRUE(exists(taskPath("Dup")));
    // Three entries become one: the renamed task stays and both twins go.
    EXPECT_EQ(names(), (std::vector<std::string>{"Dup"}));
    EXPECT_EQ(names(), namesOnDisk());

    // New Task given another spelling of the name replaces that task in the list and on disk.
    m_editors.onEdit([](TaskModel& model) {
        model.name = "DUP";
        model.document.setAppName("/bin/true");
        model.document.replaceSchedules({std::make_shared<taskdoc::Schedule>()});
        return EditorFlags(EditorFlags::NameChanged | EditorFlags::FieldsChanged);
    });
    openWindow();
    press(Qt::Key_2);
    EXPECT_FALSE(exists(taskPath("Dup")));
    EXPECT_TRUE(exists(taskPath("DUP")));
    // The file of the old spelling must be removed as well, or the folder would hold "Dup" and
    // "DUP" while the list shows one entry.
    EXPECT_EQ(names(), namesOnDisk());
    EXPECT_EQ(names().size(), 1u);
}

// Two tasks whose names differ only in case, as files copied in by hand make them: key 3 acts on
// the selected one, as bravikctl's commands act on the one their name spells; and a rename that
// changes only the letter case renames.
TEST_F(MainWindowTest, CaseTwinsToggleWithKey3AndALetterCaseRenameRenames) {
    writeTask("Wake", {"minutes=\"0\""});
    writeTask("wake", {"minutes=\"0\""});
    writeTask("nap time", {"minutes=\"0\""});
    openWindow(&m_programEditors);
    // Selected by its exact spelling, so the test does not depend on which twin the list shows
    // first.
    list().selectItem(list().findItemByName("wake"));
    press(Qt::Key_3);
    EXPECT_TRUE(exists(taskPath("wake", TaskState::Disabled)));
    press(Qt::Key_3);
    EXPECT_TRUE(exists(taskPath("wake")));
    // The twin was never selected and must have kept its file through both toggles.
    EXPECT_TRUE(exists(taskPath("Wake")));

    list().selectItem(list().findItemByName("nap time"));
    // The two names are equal when case is ignored. The rename must neither be dropped as no
    // change nor ask whether to replace the task with itself; the empty list of boxes below checks
    // the latter.
    renameSelectedWithKeys("Nap Time");
    EXPECT_FALSE(exists(taskPath("nap time")));
    EXPECT_TRUE(exists(taskPath("Nap Time")));
    EXPECT_EQ(names(), namesOnDisk());
    EXPECT_TRUE(m_boxes.shown().empty()) << m_boxes.texts().front();
}

TEST_F(MainWindowTest, ANameThatDiffersByMoreThanSimpleCaseFoldingIsARename) {
    // The name is "Straße" in UTF-8. The literal is split because a hex escape takes in every hex
    // digit that follows, so an "e" straight after \x9f would become part of it.
    writeTask(
        "Stra\xc3\x9f"
        "e",
        {"minutes=\"0\""});
    writeTask("alpha", {"minutes=\"0\""});
    openWindow(&m_programEditors);
    // "alpha" is listed first, so the second Down reaches the entry to rename.
    press(Qt::Key_Down, 2);
    // Simple case folding maps one character to one character and leaves "ß" as it is; only full
    // folding turns it into "ss". The names therefore count as different, and no question about
    // replacing is asked.
    renameSelectedWithKeys("STRASSE");
    EXPECT_TRUE(m_boxes.shown().empty());
    EXPECT_FALSE(
        exists(taskPath("Stra\xc3\x9f"
                        "e")));
    EXPECT_TRUE(exists(taskPath("STRASSE")));
    EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "STRASSE"}));
    EXPECT_EQ(names(), namesOnDisk());
    // The selection follows the renamed entry.
    EXPECT_EQ(list().selectedIndex(), 1);

    // Renamed again onto the other task's name, the selection stays on the renamed entry.
    m_boxes.answer(ui::MessageAnswer::Yes);
    // No key moves the selection first: it is still on "STRASSE" at index 1. The other task is
    // replaced, so the renamed entry ends up alone at index 0.
    renameSelectedWithKeys("ALPHA");
    EXPECT_EQ(names(), (std::vector<std::string>{"ALPHA"}));
    EXPECT_EQ(names(), namesOnDisk());
    EXPECT_EQ(list().selectedIndex(), 0);
}

TEST_F(MainWindowTest, AnEditWhoseFileVanishedMeanwhileSaysSoAndTheListFollows) {
    writeTask("alpha", {"minutes=\"0\""});
    writeTask("beta", {});
    openWindow();
    m_editors.onEdit([this](TaskModel& model) {
        // The file goes away while the editor is open.
        std::filesystem::remove(taskPath("alpha"));
        model.name = "gamma";
        return EditorFlags(EditorFlags::NameChanged);
    });
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    // The first line says what failed, the second why. It gives the old name "alpha", the one that
    // could not be found, and not the new name "gamma".
    EXPECT_EQ(m_boxes.shown()[0].text, "Can't update task\nno task or alarm named 'alpha'");
    EXPECT_EQ(m_boxes.shown()[0].caption, "Error");
    // The list follows the folder once the editor has gone: the entry goes with a note.
    EXPECT_TRUE(QTest::qWaitFor([&] { return names() == std::vector<std::string>{"beta"}; }, 2000));
    // The note comes from the list following the folder, apart from the error box, which is why
    // the list is waited for first.
    EXPECT_EQ(m_window->statusLine().text(), "'alpha' is no longer in the tasks folder.");
    // The failed update changed no task, so there is nothing to start the scheduler for.
    EXPECT_EQ(schedulerStarts(0), 0);
}

TEST_F(MainWindowTest, DisableEnableAndKey3RenameTheFileAndSwitchTheMenuEntry) {
    writeTask("A", {}, TaskState::Enabled, true);
    openWindow();
    press(Qt::Key_3);  // nothing selected: nothing happens
    EXPECT_TRUE(exists(taskPath("A")));
    press(Qt::Key_Down);

    choose(kDisable);
    EXPECT_TRUE(exists(taskPath("A", TaskState::Disabled)));
    EXPECT_FALSE(list().itemAt(0)->enabled());
    EXPECT_EQ(list().itemAt(0)->iconIndex(), 3);
    // The entries are brought up to date by hand because the menu is not open at this point.
    m_window->updateActionsMenu(m_window->actionsMenu());
    // Disable is not greyed but gone: Enable stands in its place, with the same key 3.
    EXPECT_EQ(ui::findCommand(m_window->actionsMenu(), kDisable), nullptr);
    QAction* enable = ui::findCommand(m_window->actionsMenu(), kEnableCommand);
    ASSERT_NE(enable, nullptr);
    EXPECT_EQ(enable->text(), "Enable\t3");
    EXPECT_EQ(schedulerStarts(1), 1);

    choose(kEnableCommand);
    EXPECT_TRUE(exists(taskPath("A")));
    EXPECT_TRUE(list().itemAt(0)->enabled());
    EXPECT_EQ(schedulerStarts(2), 2);

    press(Qt::Key_3);
    EXPECT_TRUE(exists(taskPath("A", TaskState::Disabled)));
    press(Qt::Key_3);
    EXPECT_TRUE(exists(taskPath("A")));
    // Key 3 was pressed twice since the last count, so it goes from 2 to 4 in one step.
    EXPECT_EQ(schedulerStarts(4), 4);
    EXPECT_TRUE(m_boxes.shown().empty());
}

TEST_F(MainWindowTest, AFailingEnableShowsMessage155AlsoThroughKey3) {
    writeTask("A", {}, TaskState::Disabled);
    openWindow();
    press(Qt::Key_Down);
    // An enabled file of the same name appeared meanwhile: the rename refuses to replace it.
    writeTask("A", {});
    // The list still shows the disabled entry, so key 3 tries to enable it and meets the file
    // written just before.
    press(Qt::Key_3);
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    // The second line is the system's error text. A plain POSIX rename would silently replace the
    // target, so this also checks that the enabled file is protected.
    EXPECT_EQ(m_boxes.shown()[0].text, "Can't enable task\nFile exists");
    EXPECT_FALSE(list().itemAt(0)->enabled());
    EXPECT_EQ(schedulerStarts(0), 0);
}

TEST_F(MainWindowTest, WithoutASelectionTheEntriesThatNeedOneAreGreyed) {
    writeTask("a", {});
    openWindow();
    m_window->updateActionsMenu(m_window->actionsMenu());
    // The entries must be there and greyed. The null check keeps a missing entry from passing as a
    // disabled one, and the trace adds the command's number to a failure.
    for (unsigned command : {kEdit, kDisable, kDelete}) {
        SCOPED_TRACE(command);
        QAction* action = ui::findCommand(m_window->actionsMenu(), command);
        ASSERT_NE(action, nullptr);
        EXPECT_FALSE(action->isEnabled());
    }
    press(Qt::Key_Down);
    // Updated again because the enabled state is set by this call, from the selection at that
    // moment.
    m_window->updateActionsMenu(m_window->actionsMenu());
    EXPECT_TRUE(ui::findCommand(m_window->actionsMenu(), kDelete)->isEnabled());
}

TEST_F(MainWindowTest, DeleteAskedAndAnsweredNoThenYes) {
    writeTask("a", {});
    writeTask("b", {});
    openWindow();
    // End selects the last entry, "b", the one the question must name.
    press(Qt::Key_End);

    // Scripted before the command, because the box is answered while choose() is still running.
    m_boxes.answer(ui::MessageAnswer::No);
    choose(kDelete);
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    EXPECT_EQ(m_boxes.shown()[0].caption, "Confirm");
    EXPECT_EQ(m_boxes.shown()[0].text, "Are you sure you want to permanently delete 'b'?");
    EXPECT_EQ(m_boxes.shown()[0].buttons, ui::MessageButtons::YesNo);
    EXPECT_TRUE(exists(taskPath("b")));
    EXPECT_EQ(list().count(), 2);
    // Answering No leaves file and list alone and must not start the scheduler either.
    EXPECT_EQ(schedulerStarts(0), 0);

    m_boxes.answer(ui::MessageAnswer::Yes);
    choose(kDelete);
    EXPECT_FALSE(exists(taskPath("b")));
    EXPECT_EQ(names(), (std::vector<std::string>{"a"}));
    // The selected last entry has gone, so the selection falls back to the one that remains.
    EXPECT_EQ(list().selectedIndex(), 0);
    EXPECT_EQ(schedulerStarts(1), 1);

    // A file removed by hand: no error, the entry goes.
    std::filesystem::remove(taskPath("a"));
    m_boxes.answer(ui::MessageAnswer::Yes);
    choose(kDelete);
    EXPECT_EQ(list().count(), 0);
    // The boxes add up over the test: one question answered No and two answered Yes. A third
    // question but no fourth box means that the missing file raised no error.
    EXPECT_EQ(m_boxes.shown().size(), 3u);
    // Deleting an entry whose file had already gone still starts the scheduler, as the other
    // deletion did.
    EXPECT_EQ(schedulerStarts(2), 2);
}

TEST_F(MainWindowTest, AMissingSchedulerIsReportedWithMessage148AndTheChangeStays) {
    // Overrides the recorder path set by the fixture's constructor, so the start itself fails.
    m_settings.write(settings::Hive::LocalMachine, settings::kBravikKey, settings::kSchedulerPath,
                     settings::Value::string(m_home.file("no-such-scheduler")));
    writeTask("a", {});
    openWindow();
    press(Qt::Key_Down);
    press(Qt::Key_3);
    // The file is renamed before the scheduler is started, and the failed start does not undo it.
    EXPECT_TRUE(exists(taskPath("a", TaskState::Disabled)));
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    EXPECT_EQ(m_boxes.shown()[0].text, "Can't update tasks\nNo such file or directory");
}

TEST_F(MainWindowTest, TheSoftKeysComeFromTheMainMenuAndExitClosesTheWindow) {
    openWindow();
    EXPECT_EQ(m_window->softKeys().text(ui::SoftKeyBar::Side::Left), "Actions");
    EXPECT_EQ(m_window->softKeys().text(ui::SoftKeyBar::Side::Right), "Menu");
    EXPECT_EQ(m_window->windowTitle(), "Bravik Mobile");
    QTest::keyClick(&list(), Qt::Key_F2);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // Comparing with the address of the window's own menu also rules out null, so the pointer can
    // be used below.
    ASSERT_EQ(menu, &m_window->mainMenu());
    // Up from no active entry wraps round to the last one.
    QTest::keyClick(menu, Qt::Key_Up);  // from the bottom: Exit
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_FALSE(m_window->isVisible());
}

TEST_F(MainWindowTest, ATasksFolderThatCannotBeCreatedIsNamedInTheStartUpFailure) {
    // The parent folders are missing too, so creating the last one alone fails with "No such file
    // or directory".
    const std::string folder = m_home.file("no/such/parent/tasks");
    m_settings.write(settings::Hive::LocalMachine, settings::kBravikKey, settings::kTasksFolder,
                     settings::Value::string(folder));
    // A store of its own, built after the setting was changed, so the fixture's store and its
    // existing folder play no part.
    taskdoc::TaskStore tasks(m_settings);
    std::string text;
    try {
        createTasksFolder(tasks, m_resources.module());
    } catch (const faults::IFaultBase& fault) {
        // If nothing is thrown, text stays empty and the comparison below fails.
        text = faults::faultText(fault);
    }
    // A fault's text is one line.
    EXPECT_EQ(text, "Can't create the tasks folder '" + folder + "' No such file or directory");

    // An existing folder is no failure.
    m_settings.write(settings::Hive::LocalMachine, settings::kBravikKey, settings::kTasksFolder,
                     settings::Value::string(m_home.file("")));
    // The temporary home itself serves as the tasks folder here; it already exists, so creating it
    // must go through without a fault.
    taskdoc::TaskStore existing(m_settings);
    EXPECT_NO_THROW(createTasksFolder(existing, m_resources.module()));
}

TEST_F(MainWindowTest, WithoutTheMainMenuTheWindowCannotBeCreated) {
    // A console whose resources lost the menu, as a broken build or satellite would.
    constexpr std::string_view kXml = R"(<?xml version="1.0"?>
<resources><string id="140">Cannot create main window</string></resources>)";
    // Holds string 140 and no menu, so the window's constructor fails for want of the menu and
    // still finds the text to report.
    const resources::ResourceData data{kXml, {}};
    resources::ScopedResourceModule broken(data);
    try {
        ConsoleMainWindow window({m_settings, m_tasks, broken.module(), m_editors, m_theme});
        // Reached only if the constructor did not throw. ADD_FAILURE records the failure without
        // throwing, so the catch below cannot hide it.
        ADD_FAILURE() << "the window was created";
    } catch (const faults::Fault& fault) {
        // Only a Fault is caught; an exception of another type leaves the test body and fails the
        // test.
        EXPECT_EQ(faults::faultText(fault), "Cannot create main window");
    }
}

}  // namespace
}  // namespace bravik::console::testing
