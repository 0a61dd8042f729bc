// task_editor_test.cpp - the task editor driven with keys, its boxes answered by a script.
#include "console/editors/task_editor.h"

#include <sys/stat.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimeEdit>
#include <filesystem>
#include <fstream>

#include "console/editors/file_chooser.h"
#include "console/editors/picker_edit.h"
#include "console/editors/schedule_editor.h"
#include "console/editors/schedule_pages.h"
#include "console/editors/schedule_select_dialog.h"
#include "console/editors/selector_label.h"
#include "console/editors/tests/editor_test_fixture.h"
#include "editing/task_changes.h"
#include "resources/bravikmc_ids.h"
#include "testsupport/schedule_text.h"

namespace bravik::console {
namespace {

using testsupport::scheduleOf;
using namespace resources::ids::bravikmc;

// Drives a TaskEditor over a TaskModel with key presses and command numbers, then compares the
// boxes shown, the flags and the model. Box answers are queued with answer() before the command
// that asks, and a question with no answer queued counts as No. Dialogs opened from the editor are
// handled by whenModal() callbacks, which have to be registered before the key or command that
// opens the dialog, because that call does not return until the dialog closes. The settings,
// store, home folder and context come from the fixture, and some tests change them before building
// the editor.
class TaskEditorTest : public testing::EditorTest {
protected:
    // Backspace is sent apart from the typing because typing an empty text sends no keys:
    // retype(field, "") still has to clear the field. The field keeps the focus afterwards.
    static void retype(QLineEdit& field, const QString& text) {
        field.setFocus();
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_Backspace);
        QTest::keyClicks(&field, text);
    }

    // Asks the editor window for its focus widget, not QApplication, so the answer does not depend
    // on the window being active.
    static bool focused(const TaskEditor& editor, const QWidget& field) {
        return editor.focusWidget() == &field;
    }

    // An enabled task with one schedule, daily at 8:00. Tests compare against its name, its
    // command line "--now" and the text "8:00 AM", so changing a value here changes what they
    // expect.
    TaskModel existingTask() {
        TaskModel model{taskdoc::TaskDocument::create(), "Backup", taskdoc::TaskState::Enabled};
        // The program has to exist on the machine running the tests. Otherwise Done would ask
        // whether to continue, and the unanswered question would keep the editor open.
        model.document.setAppName("/bin/true");
        model.document.setCommandLine("--now");
        model.document.replaceSchedules(
            {std::make_shared<taskdoc::Schedule>(scheduleOf("minutes=0 hours=8"))});
        return model;
    }
};

// Each Done stops at the first check that fails and puts the focus in the field concerned, so
// mending one field at a time brings out the next message.
TEST_F(TaskEditorTest, NewTaskChecksNameApplicationAndScheduleInOrder) {
    TaskModel model{taskdoc::TaskDocument::create(), "Task 1", taskdoc::TaskState::Enabled};
    TaskEditor editor(nullptr, model, context);
    editor.show();
    EXPECT_EQ(editor.occursField().text(), "(not set)");
    EXPECT_TRUE(focused(editor, editor.nameField()));

    // A name of nothing but spaces counts as empty, since the name is trimmed before it is
    // checked.
    retype(editor.nameField(), "   ");
    editor.runCommand(kDoneCommand);
    EXPECT_TRUE(focused(editor, editor.nameField()));
    retype(editor.nameField(), "a/b");
    editor.runCommand(kDoneCommand);
    // The spaces around the name are dropped: the model ends up with "Nightly". With the name in
    // order, this Done gets as far as the empty application field.
    retype(editor.nameField(), "  Nightly  ");
    editor.runCommand(kDoneCommand);
    EXPECT_TRUE(focused(editor, editor.applicationField()));

    retype(editor.applicationField(), " /no/such/program ");
    editor.runCommand(kDoneCommand);  // answered No
    EXPECT_TRUE(focused(editor, editor.applicationField()));
    // The Yes carries this Done past the missing program to the schedule check, which fails
    // because the new document has none.
    answer(ui::MessageAnswer::Yes);
    editor.runCommand(kDoneCommand);
    EXPECT_TRUE(focused(editor, editor.occursField()));
    EXPECT_TRUE(editor.isVisible());

    // Five Dones give six boxes: the first four stop at one box each, and the fifth shows the
    // question, answered Yes, and then the schedule message.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{
                              "Please, specify not empty task name.",
                              "A task name can't contain '/'.",
                              "Please, specify not empty application name.",
                              "The Application Name '/no/such/program' you specified is not "
                              "exist.\nWould you like to continue anyway?",
                              "The Application Name '/no/such/program' you specified is not "
                              "exist.\nWould you like to continue anyway?",
                              "Please, add at least one schedule.",
                          }));
    EXPECT_EQ(shown().front().caption, "Warning");
    EXPECT_EQ(shown().front().icon, ui::MessageIcon::Warning);
    // Index 3 is the first question about the missing program; the boxes before it are plain
    // warnings.
    EXPECT_EQ(shown()[3].buttons, ui::MessageButtons::YesNo);
    // Nothing reached the model while a check failed.
    EXPECT_EQ(model.name, "Task 1");
    EXPECT_EQ(model.document.appName(), "");

    // The Occurs field adds a schedule for the present time.
    whenModal<ScheduleEditor>([](ScheduleEditor& schedule) {
        EXPECT_EQ(schedule.preset(), Preset::Daily);
        schedule.runCommand(kDoneCommand);
    });
    // With no schedule yet, Return opens the schedule editor directly. With two, as in later
    // tests, it opens the list to choose from.
    editor.occursField().setFocus();
    QTest::keyClick(&editor.occursField(), Qt::Key_Return);
    EXPECT_EQ(editor.occursField().text(), "6:45 AM");

    clearBoxes();
    // The program still does not exist, so this Done needs a Yes of its own.
    answer(ui::MessageAnswer::Yes);
    editor.runCommand(kDoneCommand);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(model.name, "Nightly");
    EXPECT_EQ(model.document.appName(), "/no/such/program");
    ASSERT_EQ(model.document.schedules().size(), 1u);
    // The present time supplied by the fixture is 6:45, which gives minute 45 and hour 6, with the
    // remaining fields left at every value.
    EXPECT_EQ(*model.document.schedules()[0], scheduleOf("minutes=45 hours=6"));
    EXPECT_EQ(editor.flags().result(),
              EditorFlags(EditorFlags::NameChanged | EditorFlags::FieldsChanged));
}

TEST_F(TaskEditorTest, OnlyTheNameChangedAfterReplacingAnExistingDisabledTask) {
    // The file belongs to a disabled task while the edited one is enabled, so the test shows that
    // a name is looked up in the other state too.
    std::ofstream(m_store.taskFilePath("Archive", taskdoc::TaskState::Disabled))
        << "<task appname=\"x\"/>";
    TaskModel model = existingTask();
    // Kept to show that a rename leaves the document's text exactly as it was.
    const std::string before = model.document.serialize();
    TaskEditor editor(nullptr, model, context);
    editor.show();
    retype(editor.nameField(), "Archive");
    editor.runCommand(kDoneCommand);  // answered No
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(focused(editor, editor.nameField()));
    answer(ui::MessageAnswer::Yes);
    editor.runCommand(kDoneCommand);
    // Two equal entries: one for the Done answered No and one for the Done answered Yes.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>(2,
                                                    "The Task 'Archive' is already exist.\n"
                                                    "Would you like to replace it anyway?")));
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(editor.flags().result(), EditorFlags(EditorFlags::NameChanged));
    EXPECT_EQ(model.name, "Archive");
    EXPECT_EQ(model.document.serialize(), before);
}

// Runs the editor through runTaskEditor(), whose return value tells the caller what changed.
// Cancel and an untouched Done both have to return empty flags.
TEST_F(TaskEditorTest, DoneWithNothingChangedAndCancelReportNothing) {
    TaskModel model = existingTask();
    whenModal<TaskEditor>([](TaskEditor& editor) { editor.runCommand(kCancelCommand); });
    EXPECT_EQ(runTaskEditor(nullptr, model, context), EditorFlags());
    whenModal<TaskEditor>([](TaskEditor& editor) { editor.runCommand(kDoneCommand); });
    EXPECT_EQ(runTaskEditor(nullptr, model, context), EditorFlags());
    EXPECT_TRUE(boxTexts().empty());

    whenModal<TaskEditor>([](TaskEditor& editor) {
        // Both fields differ from the model when Cancel comes, yet the flags stay empty and the
        // model keeps "Backup" and "--now".
        QTest::keyClicks(&editor.commandLineField(), " --verbose");
        retype(editor.nameField(), "Renamed");
        editor.runCommand(kCancelCommand);
    });
    EXPECT_EQ(runTaskEditor(nullptr, model, context), EditorFlags());
    EXPECT_EQ(model.name, "Backup");
    EXPECT_EQ(model.document.commandLine(), "--now");
}

TEST_F(TaskEditorTest, ClearingTheCommandLineRemovesItAndRewritesTheSchedules) {
    TaskModel model = existingTask();
    TaskEditor editor(nullptr, model, context);
    editor.show();
    retype(editor.commandLineField(), "");
    editor.runCommand(kDoneCommand);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(editor.flags().result(), EditorFlags(EditorFlags::FieldsChanged));
    // Searching the serialized text tells a removed attribute from one left empty, as cmd="" would
    // still be found.
    EXPECT_EQ(model.document.serialize().find("cmd="), std::string::npos);
}

TEST_F(TaskEditorTest, EditingOneOfSeveralIntoACopyOfAnotherRemovesIt) {
    TaskModel model = existingTask();
    model.document.replaceSchedules(
        {std::make_shared<taskdoc::Schedule>(scheduleOf("minutes=0 hours=8")),
         std::make_shared<taskdoc::Schedule>(scheduleOf("minutes=0 hours=9"))});
    TaskEditor editor(nullptr, model, context);
    editor.show();
    EXPECT_EQ(editor.occursField().text(), "multiple");

    // Pick the second schedule and make it fire at 8:00, as the first does.
    whenModal<ScheduleSelectDialog>([this](ScheduleSelectDialog& select) {
        // Row 1 is the 9:00 schedule. The inner callback is registered here because the schedule
        // editor opens from within this list's Done, while the list is still open.
        select.view().setCurrentRow(1);
        whenModal<ScheduleEditor>([](ScheduleEditor& schedule) {
            auto* picker = schedule.currentPage()->timePicker();
            picker->setTime(QTime(8, 0));
            schedule.runCommand(kDoneCommand);
        });
        select.runCommand(kDoneCommand);
    });
    // Right opens the list just as Return does. On the way back 9:00 has become 8:00, the two
    // schedules are equal, and one remains.
    QTest::keyClick(&editor.occursField(), Qt::Key_Right);
    EXPECT_EQ(editor.schedules().size(), 1u);
    EXPECT_EQ(editor.occursField().text(), "8:00 AM");
    EXPECT_TRUE(editor.flags().has(EditorFlags::SchedulesChanged));
}

// A deletion in the list takes effect at once, so leaving the list with Cancel does not bring the
// schedule back.
TEST_F(TaskEditorTest, DeletingInTheScheduleListThenCancelStillCounts) {
    TaskModel model = existingTask();
    model.document.replaceSchedules(
        {std::make_shared<taskdoc::Schedule>(scheduleOf("minutes=0 hours=8")),
         std::make_shared<taskdoc::Schedule>(scheduleOf("minutes=0 hours=9"))});
    TaskEditor editor(nullptr, model, context);
    editor.show();
    whenModal<ScheduleSelectDialog>([](ScheduleSelectDialog& select) {
        // The first row is current when the list opens, so the 8:00 schedule goes and the 9:00 one
        // moves up to row 0.
        select.runCommand(kDelete);
        EXPECT_EQ(select.view().count(), 1);
        EXPECT_EQ(select.view().currentRow(), 0);
        select.runCommand(kCancelCommand);
    });
    QTest::keyClick(&editor.occursField(), Qt::Key_Return);
    EXPECT_EQ(editor.occursField().text(), "9:00 AM");
    editor.runCommand(kDoneCommand);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    // A change to the schedules alone comes out of result() as FieldsChanged.
    EXPECT_EQ(editor.flags().result(), EditorFlags(EditorFlags::FieldsChanged));
    EXPECT_EQ(model.document.schedules().size(), 1u);
}

TEST_F(TaskEditorTest, AnEqualScheduleAddedFromTheMenuIsDropped) {
    TaskModel model = existingTask();
    // A schedule holds no seconds, so 8:00:30 gives a new schedule for 8:00, equal to the one the
    // task already has. Dropping it must leave the flags empty as well.
    context.now = [] { return localTime(2026, 12, 15, 8, 0, 30); };
    TaskEditor editor(nullptr, model, context);
    editor.show();
    whenModal<ScheduleEditor>([](ScheduleEditor& schedule) { schedule.runCommand(kDoneCommand); });
    editor.runCommand(kAddSchedule);
    EXPECT_EQ(editor.schedules().size(), 1u);
    EXPECT_EQ(editor.flags(), EditorFlags());
    EXPECT_EQ(editor.occursField().text(), "8:00 AM");
}

TEST_F(TaskEditorTest, ApplicationChooserFillsTheField) {
    // This is the one file the test puts in the folder, so the chooser's Done can take it without
    // a row being selected first.
    m_home.write("bin/backup-now", "#!/bin/sh\n");
    ::chmod(m_home.file("bin/backup-now").c_str(), 0755);
    TaskModel model = existingTask();
    TaskEditor editor(nullptr, model, context);
    editor.show();
    whenModal<FileChooser>([this](FileChooser& chooser) {
        // The chooser starts at "" even though the field already holds /bin/true.
        EXPECT_EQ(chooser.folder(), "");
        chooser.showFolder(m_home.file("bin"));
        chooser.runCommand(kDoneCommand);
    });
    editor.applicationField().setFocus();
    QTest::keyClick(&editor.applicationField(), Qt::Key_Return);
    EXPECT_EQ(editor.applicationField().text().toStdString(), m_home.file("bin/backup-now"));
    editor.runCommand(kDoneCommand);
    EXPECT_EQ(editor.flags().result(), EditorFlags(EditorFlags::FieldsChanged));
    EXPECT_EQ(model.document.appName(), m_home.file("bin/backup-now"));
}

TEST_F(TaskEditorTest, AFailedDoneIsReportedAndTheEditorStays) {
    TaskModel model = existingTask();
    TaskEditor editor(nullptr, model, context);
    editor.show();
    // A control character that no XML document can hold.
    retype(editor.commandLineField(), "a");
    // Set directly because a line edit ignores typed characters that are not printable.
    editor.commandLineField().setText(QString("a") + QChar(1));
    editor.runCommand(kDoneCommand);
    // Asserted, not merely expected, since the next lines read the first box.
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].caption, "Error");
    EXPECT_EQ(shown()[0].icon, ui::MessageIcon::Error);
    // Just the beginning is compared; what follows the line break is the cause of the failure.
    EXPECT_TRUE(shown()[0].text.starts_with("Can't update task\n")) << shown()[0].text;
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(model.document.commandLine(), "--now");
}

// Done writes through the caller's step before the editor closes; a name too long for the
// tasks folder is refused by Done's checks before that, and a write that fails is reported over
// the editor, which keeps every field as typed.
TEST_F(TaskEditorTest, ADoneThatCannotWriteKeepsTheEditorOpenWithWhatWasTyped) {
    // 250 one-byte characters, 9 more than the 241 the message allows.
    const std::string tooLong(250, 'n');
    // Beneath a plain file no tasks folder can be made, for root too.
    m_home.write("plain", "x");
    // Written before the store below is built, as that store gets its folder from these settings.
    m_settings.write(settings::Hive::LocalMachine, settings::kBravikKey, settings::kTasksFolder,
                     settings::Value::string(m_home.file("plain/Tasks")));
    taskdoc::TaskStore unwritable(m_settings);
    int writes = 0;
    const struct {
        const char* what;
        std::string name;
        // A reference, so each case writes through the very store set up above and not through a
        // copy.
        taskdoc::TaskStore& store;
        std::string message;
    } kCases[] = {
        {"a name too long", tooLong, m_store,
         "The name is too long: a task name can have at most 241 bytes in the tasks folder."},
        {"a folder that cannot be made", "Nightly", unwritable, "Can't update task\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Without this the second case would still see the box of the first.
        clearBoxes();
        TaskModel model = existingTask();
        model.write = [&](const TaskModel& edited, EditorFlags) {
            // Counted before create(), so a write that fails is counted too.
            ++writes;
            editing::TaskChanges(c.store).create(edited.name, edited.state, edited.document,
                                                 Replacing::No);
        };
        TaskEditor editor(nullptr, model, context);
        editor.show();
        retype(editor.nameField(), QString::fromStdString(c.name));
        // Has to be an existing program, or the question about a missing one would add a box.
        retype(editor.applicationField(), "/bin/false");
        retype(editor.commandLineField(), "--typed");
        editor.runCommand(kDoneCommand);
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_TRUE(shown()[0].text.starts_with(c.message)) << shown()[0].text;
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.nameField().text().toStdString(), c.name);
        EXPECT_EQ(editor.applicationField().text().toStdString(), "/bin/false");
        EXPECT_EQ(editor.commandLineField().text().toStdString(), "--typed");
    }
    // The name was refused before any write; the folder only when writing.
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(std::filesystem::exists(m_home.file("plain/Tasks")));
}

TEST_F(TaskEditorTest, TabVisitsTheFieldsOnlyAndTextTypedOnTheWayIsKept) {
    TaskModel model = existingTask();
    TaskEditor editor(nullptr, model, context);
    editor.show();
    // QApplication::focusWidget() is null while no window of the application is active, and the
    // keys below are sent to whatever it returns.
    QApplication::setActiveWindow(&editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    // The name field has the focus when the editor opens, so the round starts at the field after
    // it and comes back to it last.
    const std::vector<QWidget*> expected{&editor.occursField(), &editor.applicationField(),
                                         &editor.commandLineField(), &editor.nameField()};
    for (QWidget* field : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), field);
    }
    // Tab selects the field's text; End keeps it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), "X");
    // Had the selection stayed, the X would have replaced the name and left just "X".
    EXPECT_EQ(editor.nameField().text(), "BackupX");
}

TEST_F(TaskEditorTest, PickerEditOpensTheChooserOnlyAtItsEdges) {
    PickerEdit field;
    field.setText("abc");
    int opened = 0;
    QObject::connect(&field, &PickerEdit::picked, [&] { ++opened; });
    // From position 1 the first Left has room to move, so it opens nothing; the second finds the
    // cursor at 0 and does.
    field.setCursorPosition(1);
    QTest::keyClick(&field, Qt::Key_Left);  // moves to the start
    EXPECT_EQ(opened, 0);
    QTest::keyClick(&field, Qt::Key_Left);
    EXPECT_EQ(opened, 1);
    // Position 3 is the end of "abc": Right opens the chooser there, and so does Return, which
    // brings the count from 1 to 3.
    field.setCursorPosition(3);
    QTest::keyClick(&field, Qt::Key_Right);
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(field.text(), "abc");
}

// Needs no editor, but the font comes from QApplication, which has to exist before the test runs.
TEST(SelectorLabelTest, LongTextsAreCutWithThreeDots) {
    const QFontMetrics metrics(QApplication::font());
    const QString text = "every day in January, February and March";
    EXPECT_EQ(SelectorLabel::fittedText(text, metrics, 10000), text);
    // The limit is measured with the same font as the text, so the test holds whatever font is
    // installed.
    const QString cut =
        SelectorLabel::fittedText(text, metrics, metrics.horizontalAdvance("every day..."));
    EXPECT_TRUE(cut.endsWith("...")) << cut.toStdString();
    EXPECT_TRUE(text.startsWith(cut.chopped(3)));
    EXPECT_LE(metrics.horizontalAdvance(cut), metrics.horizontalAdvance("every day..."));
    // Not even "every..." fits this width, and the result is the dots alone, not a word cut to
    // "ev...".
    EXPECT_EQ(SelectorLabel::fittedText(text, metrics, metrics.horizontalAdvance("ev...")), "...");
}

}  // namespace
}  // namespace bravik::console
