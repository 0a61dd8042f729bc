// task_commit_test.cpp - the schedule list rules and the checks of the task editor's Done.
#include "editing/task_commit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <fstream>

#include "resources/bravikmc_resources.h"
#include "taskdoc/task_store.h"
#include "testsupport/schedule_text.h"
#include "testsupport/temp_home.h"

namespace bravik::editing {
namespace {

using testsupport::scheduleOf;

// Finds no value for any setting, so the store runs on its defaults and the test does not depend
// on what is configured on the machine.
class NoSettings : public settings::Reader {
public:
    std::optional<settings::Value> read(settings::Hive, std::string_view,
                                        std::string_view) const override {
        return std::nullopt;
    }
};

// Records every box; questions take the scripted answers, No when the script is empty.
class RecordedPrompts : public EditorPrompts {
public:
    void warn(const std::string& text) override { shown.push_back("warn: " + text); }
    bool ask(const std::string& text) override {
        // The question is recorded before an answer is looked up, so an unscripted question still
        // shows up in the list.
        shown.push_back("ask: " + text);
        if (answers.empty()) {
            return false;
        }
        // Each answer serves one question, in the order scripted. It is copied before pop_front
        // destroys the element.
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }

    std::deque<bool> answers;
    std::vector<std::string> shown;
};

// The third schedule equals the first although its attributes are written in another order. The
// repeat is dropped and the first one keeps its place.
TEST(ScheduleListTest, KeepsDocumentOrderWithoutRepeats) {
    taskdoc::TaskDocument document = taskdoc::TaskDocument::create();
    document.replaceSchedules(
        {std::make_shared<taskdoc::Schedule>(scheduleOf("minutes=0 hours=8")),
         std::make_shared<taskdoc::Schedule>(scheduleOf("minutes=5")),
         std::make_shared<taskdoc::Schedule>(scheduleOf("hours=8 minutes=0"))});
    const ScheduleList list = ScheduleList::fromDocument(document);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.at(0), scheduleOf("minutes=0 hours=8"));
    EXPECT_EQ(list.at(1), scheduleOf("minutes=5"));
}

// append reports by its result whether the list grew. Equality goes by what a schedule means:
// 2009-2010 and 2009,2010 are the same two years.
TEST(ScheduleListTest, AnEqualScheduleIsNotAddedTwice) {
    ScheduleList list;
    EXPECT_TRUE(list.append(scheduleOf("minutes=0 hours=8")));
    EXPECT_FALSE(list.append(scheduleOf("minutes=0 hours=8")));
    // Years that are cut differently are still the same years.
    EXPECT_TRUE(list.append(scheduleOf("years=2009-2010")));
    EXPECT_FALSE(list.append(scheduleOf("years=2009,2010")));
    EXPECT_EQ(list.size(), 2u);
}

// An edit has three outcomes, depending on whether the new value equals the entry's old value,
// equals another entry, or is new to the list.
TEST(ScheduleListTest, AnEditNeverLeavesTwoEqualEntries) {
    // Every block starts from its own list of 8, 9 and 10 o'clock, as applyEdit changes the list
    // in place.
    const auto listOf = [] {
        ScheduleList list;
        list.append(scheduleOf("minutes=0 hours=8"));
        list.append(scheduleOf("minutes=0 hours=9"));
        list.append(scheduleOf("minutes=0 hours=10"));
        return list;
    };
    {
        ScheduleList list = listOf();
        // The entry must not be taken for a repeat of itself, or confirming an edit without
        // changes would delete it.
        EXPECT_EQ(list.applyEdit(1, scheduleOf("minutes=0 hours=9")),
                  ScheduleList::EditOutcome::Unchanged);
        EXPECT_EQ(list.size(), 3u);
    }
    {
        ScheduleList list = listOf();
        EXPECT_EQ(list.applyEdit(1, scheduleOf("minutes=30 hours=9")),
                  ScheduleList::EditOutcome::Replaced);
        EXPECT_EQ(list.at(1), scheduleOf("minutes=30 hours=9"));
        EXPECT_EQ(list.size(), 3u);
    }
    {
        // Edited into a copy of another entry: the edited one goes, the order of the rest stays.
        ScheduleList list = listOf();
        // Entry 2 turns from 10 o'clock into 8 o'clock, which entry 0 already is. Entry 2 is
        // dropped and the list shrinks from three to two.
        EXPECT_EQ(list.applyEdit(2, scheduleOf("minutes=0 hours=8")),
                  ScheduleList::EditOutcome::Removed);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list.at(0), scheduleOf("minutes=0 hours=8"));
        EXPECT_EQ(list.at(1), scheduleOf("minutes=0 hours=9"));
    }
}

// An empty list gives a placeholder, a single schedule its full description, and from two on only
// the word "multiple".
TEST(ScheduleListTest, OccursTextBySize) {
    resources::ScopedResourceModule strings(resources::bravikmcResources());
    const DescriptionLocales locales{"en_US", "en_US"};
    ScheduleList list;
    EXPECT_EQ(occursText(list, strings.module(), locales), "(not set)");
    list.append(scheduleOf("minutes=0 hours=8 daysOfWeek=1-5"));
    EXPECT_EQ(occursText(list, strings.module(), locales), "8:00 AM on weekdays");
    list.append(scheduleOf("minutes=0 hours=9"));
    EXPECT_EQ(occursText(list, strings.module(), locales), "multiple");
}

// Inner spaces stay and tabs are kept even at the ends. A text of nothing but spaces becomes
// empty.
TEST(TrimSpacesTest, OnlySpacesAreStripped) {
    EXPECT_EQ(trimSpaces("  a b  "), "a b");
    EXPECT_EQ(trimSpaces("   "), "");
    EXPECT_EQ(trimSpaces("\ta\t"), "\ta\t");
}

// The model, schedules, flags and prompts stand for an open editor. A test sets them, calls commit
// with the field texts, and then reads the same objects to see what was stored. They live through
// the whole test, so a second commit starts from what the first one left.
class TaskCommitTest : public ::testing::Test {
protected:
    TaskCommitTest() : m_strings(resources::bravikmcResources()), m_store(m_settings) {
        m_store.ensureTasksFolder();
    }

    void writeTask(const std::string& fileName) {
        // The smallest content with a program; the tests that use it only need the name to be
        // taken.
        std::ofstream(m_store.tasksFolder() + "/" + fileName) << "<task appname=\"x\"/>";
    }

    CommitOutcome commit(const TaskFields& fields) {
        return commitTask(model, fields, schedules, flags, m_store, prompts, m_strings.module());
    }

    // Declared first, so the temporary home exists before the store is built and outlives it.
    testsupport::TempHome m_home;
    resources::ScopedResourceModule m_strings;
    NoSettings m_settings;
    taskdoc::TaskStore m_store;

    // No file of this name exists in the folder unless a test writes one.
    TaskModel model{taskdoc::TaskDocument::create(), "Task 1", taskdoc::TaskState::Enabled};
    ScheduleList schedules;
    // A new task: no program and no schedule yet.
    EditorFlags flags{EditorFlags::FieldsChanged | EditorFlags::SchedulesChanged};
    RecordedPrompts prompts;
};

// The order is name, program given, program found, schedules. A refused commit returns the field
// that needs attention, and the model stays as it was.
TEST_F(TaskCommitTest, ChecksRunInOrderAndTheFirstFailureKeepsTheModel) {
    // Each step fixes what the one before refused, so the next check speaks.
    EXPECT_EQ(commit({"", "", ""}).focus, EditorField::Name);
    EXPECT_EQ(commit({"a/b", "", ""}).focus, EditorField::Name);
    EXPECT_EQ(commit({"Task 1", "", ""}).focus, EditorField::Application);
    EXPECT_EQ(commit({"Task 1", "/no/such/program", ""}).focus, EditorField::Application);
    // One Yes gets past the question about the missing program, so the same input now reaches the
    // schedule check.
    prompts.answers = {true};
    EXPECT_EQ(commit({"Task 1", "/no/such/program", ""}).focus, EditorField::Occurs);
    // Five commits show six boxes. Each one stops at its first failure, and only the fifth shows
    // two: the question answered Yes, then the schedule warning.
    EXPECT_EQ(prompts.shown,
              (std::vector<std::string>{
                  "warn: Please, specify not empty task name.",
                  "warn: A task name can't contain '/'.",
                  "warn: Please, specify not empty application name.",
                  "ask: The Application Name '/no/such/program' you specified is not exist.\n"
                  "Would you like to continue anyway?",
                  "ask: The Application Name '/no/such/program' you specified is not exist.\n"
                  "Would you like to continue anyway?",
                  "warn: Please, add at least one schedule.",
              }));
    // The program was confirmed in the fifth commit but still not stored, because a later check
    // failed. Nothing is written until all checks have passed.
    EXPECT_EQ(model.document.appName(), "");
    EXPECT_EQ(flags, EditorFlags(EditorFlags::FieldsChanged | EditorFlags::SchedulesChanged));

    schedules.append(scheduleOf("minutes=0 hours=8"));
    prompts.shown.clear();
    const CommitOutcome done = commit({"Task 1", "/bin/sh", "-c true"});
    EXPECT_TRUE(done.committed);
    // /bin/sh exists, so the program question does not come up.
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(model.document.appName(), "/bin/sh");
    EXPECT_EQ(model.document.commandLine(), "-c true");
    ASSERT_EQ(model.document.schedules().size(), 1u);
    // Both flags were set, but the result reports changed schedules as changed fields. The name is
    // still "Task 1", so NameChanged is absent.
    EXPECT_EQ(flags.result(), EditorFlags(EditorFlags::FieldsChanged));
}

// The taken name is found across letter case and in a disabled file. No answer is scripted, so the
// first question gets a No.
TEST_F(TaskCommitTest, TakenNameAsksAndNoKeepsTheOldName) {
    writeTask("Backup.task.disabled");
    // With no flags set, the empty program and the missing schedules are not checked, so only the
    // name decides here.
    flags = EditorFlags();
    EXPECT_EQ(commit({"backup", "", ""}).focus, EditorField::Name);
    // The question names the task that would be replaced, as its file spells it.
    EXPECT_EQ(prompts.shown, (std::vector<std::string>{"ask: The Task 'Backup' is already exist.\n"
                                                       "Would you like to replace it anyway?"}));
    EXPECT_EQ(model.name, "Task 1");
    // NameChanged must not be set by a refused commit, or the caller would go on to rename the
    // task.
    EXPECT_EQ(flags, EditorFlags());

    prompts.answers = {true};
    EXPECT_TRUE(commit({"backup", "", ""}).committed);
    EXPECT_EQ(model.name, "backup");
    EXPECT_EQ(flags.result(), EditorFlags(EditorFlags::NameChanged));
}

TEST_F(TaskCommitTest, OnlyTheNameChangedReportsNameChangedOnly) {
    flags = EditorFlags();
    // The text is kept beforehand because commit changes the model in place. A rename alone must
    // leave the document identical.
    const std::string before = model.document.serialize();
    EXPECT_TRUE(commit({"Renamed", "", ""}).committed);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(model.name, "Renamed");
    EXPECT_EQ(flags.result(), EditorFlags(EditorFlags::NameChanged));
    EXPECT_EQ(model.document.serialize(), before);
}

// "TASK 1" matches the task's own file when case is ignored, and that match does not count as
// taken.
TEST_F(TaskCommitTest, ALetterCaseChangeRenamesWithoutAskingUnlessATwinHasTheName) {
    writeTask("Task 1.task");
    flags = EditorFlags();
    EXPECT_TRUE(commit({"TASK 1", "", ""}).committed);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(model.name, "TASK 1");
    EXPECT_EQ(flags.result(), EditorFlags(EditorFlags::NameChanged));

    // With a twin of another case, the new name is the twin's too: that one would be replaced.
    model.name = "Task 1";
    // The first commit changed both name and flags, so both go back to the start before the second
    // case.
    flags = EditorFlags();
    // Two files now match "TASK 1" without regard to case. The task's own is left out, and the
    // question names the other by its spelling.
    writeTask("task 1.task");
    EXPECT_EQ(commit({"TASK 1", "", ""}).focus, EditorField::Name);
    EXPECT_EQ(prompts.shown, (std::vector<std::string>{"ask: The Task 'task 1' is already exist.\n"
                                                       "Would you like to replace it anyway?"}));
}

// The rules for names apply only when the name differs from the model's. Otherwise a task with an
// odd name could not be edited without renaming it.
TEST_F(TaskCommitTest, ANewNameIsCheckedAndAnUnchangedOneIsNot) {
    flags = EditorFlags();
    EXPECT_EQ(commit({"two\nlines", "", ""}).focus, EditorField::Name);
    EXPECT_EQ(commit({std::string(300, 'x'), "", ""}).focus, EditorField::Name);
    EXPECT_EQ(prompts.shown,
              (std::vector<std::string>{
                  "warn: A task name can't contain control characters, such as a tab or a line "
                  "break.",
                  "warn: The name is too long: a task name can have at most 241 bytes in the "
                  "tasks folder.",
              }));
    // A task copied in by hand keeps a name that a new one could not have.
    model.name = "tab\there";
    // As a new name this would be refused for its tab. Here it equals the model's name and passes.
    EXPECT_TRUE(commit({"tab\there", "", ""}).committed);
}

TEST_F(TaskCommitTest, FieldsAreStoredAsGivenAndAnEmptyCommandLineRemovesIt) {
    model.document.setAppName("/bin/true");
    model.document.setCommandLine("old");
    schedules.append(scheduleOf("minutes=0 hours=8"));
    // SchedulesChanged is left out on purpose, to show that a changed program alone also stores
    // the schedules. The document has none before the commit.
    flags = EditorFlags(EditorFlags::FieldsChanged);
    EXPECT_TRUE(commit({"Task 1", "/bin/false", ""}).committed);
    EXPECT_EQ(model.document.appName(), "/bin/false");
    // The serialized text is searched because it tells an absent attribute from one stored empty.
    EXPECT_EQ(model.document.serialize().find("cmd="), std::string::npos);
    // Changing the program writes the schedules again.
    EXPECT_EQ(model.document.schedules().size(), 1u);
}

// A name without a slash is searched in PATH, while anything with a slash is tested as the path it
// is.
TEST_F(TaskCommitTest, BareProgramNamesAreLookedUpInPath) {
    ::mkdir(m_home.file("bin").c_str(), 0755);
    m_home.write("bin/backup-now", "#!/bin/sh\n");
    ::chmod(m_home.file("bin/backup-now").c_str(), 0755);
    // PATH holds only this folder, so programs installed on the machine cannot affect the lookups.
    testsupport::ScopedEnvironment path("PATH", m_home.file("bin"));
    EXPECT_TRUE(applicationExists("backup-now"));
    EXPECT_FALSE(applicationExists("restore-now"));
    // A path is taken as a path, not looked up.
    EXPECT_FALSE(applicationExists("./backup-now"));
    // A folder passes as well: the check asks whether the path exists, not whether it can be run.
    EXPECT_TRUE(applicationExists(m_home.file("bin")));

    schedules.append(scheduleOf("minutes=0 hours=8"));
    EXPECT_TRUE(commit({"Task 1", "backup-now", ""}).committed);
    EXPECT_TRUE(prompts.shown.empty());
    // The name is stored as typed and not as the full path that the lookup found.
    EXPECT_EQ(model.document.appName(), "backup-now");
}

}  // namespace
}  // namespace bravik::editing
