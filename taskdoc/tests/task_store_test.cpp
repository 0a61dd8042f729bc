// task_store_test.cpp - task file names, the tasks folder and the file operations on tasks.
#include "taskdoc/task_store.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <tuple>

#include <gtest/gtest.h>

#include "common/faults.h"
#include "common/file_descriptor.h"
#include "common/resource_module.h"
#include "common/settings.h"
#include "platform/file_system.h"
#include "platform/settings_store.h"
#include "resources/shared_resources.h"
#include "taskdoc/task_document.h"
#include "taskdoc/task_name.h"
#include "testsupport/fault_code.h"
#include "testsupport/strict_xml.h"
#include "testsupport/tasks_folder_settings.h"
#include "testsupport/temp_home.h"

namespace bravik::taskdoc {

namespace {

using faults::codeFromSystemError;

// The console's name formats (its strings 270 and 271).
constexpr const char* kAlarmNameFormat = "Alarm %1!i!";
// The number that firstFreeName tries takes the place of "%1!i!", so this format gives "Task 1",
// then "Task 2" and so on.
constexpr const char* kTaskNameFormat = "Task %1!i!";
// Ids of the refusal messages. The store's faults carry only such an id, and the refusal test
// below turns it into text through the console's string resources.
constexpr unsigned kBadTaskName = 273;      // "A task name can't contain '/'."
constexpr unsigned kTaskNameWithNul = 274;  // "A task name can't contain a NUL character."
// The templates folder's name as a German console gives it.
constexpr std::string_view kTemplates = "Vorlagen";

// The stream is a temporary, so the file is flushed and closed when the statement ends and the
// next store call sees the full content. A failed open goes unnoticed here and shows only in later
// expectations. Binary mode keeps the bytes as given.
void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Only a result of 0 counts as present; any other result reads as absent, whatever its cause.
bool exists(const std::string& path) {
    return platform::queryAttributes(path) == 0;
}

// Sorting frees the tests from the order in which the folder lists its entries. The order is by
// bytes, so capitals come first: "Wake.task" stands before "wake.task", and expected lists have to
// be written that way.
std::vector<std::string> sortedNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : platform::listFolder(folder)) {
        names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each TEST_F gets a fresh fixture object. The members are built in the order of their
// declaration, so the home folder and the settings exist before the store that depends on them,
// and they are destroyed after it. Keep that order when adding members.
class TaskStoreTest : public ::testing::Test {
protected:
    // add() writes straight to a path and an ofstream creates no folders, so without this step the
    // files of a test would silently be missing.
    void SetUp() override { m_store.ensureTasksFolder(); }

    std::string folder() { return m_store.tasksFolder(); }
    std::string file(const std::string& fileName) { return folder() + "/" + fileName; }
    // The default content serves tests that look at names only. Tests that rename or delete pass
    // distinct contents, so that they can tell afterwards which file survived.
    void add(const std::string& fileName, const std::string& content = "<task appname='x'/>") {
        writeFile(file(fileName), content);
    }
    std::vector<std::string> fileNames() { return sortedNames(folder()); }

    testsupport::TempHome m_home;
    testsupport::TasksFolderSettings m_settings;
    // A store settles its tasks folder once and keeps it. A test that needs another folder must
    // therefore build its own TaskStore after changing the settings.
    TaskStore m_store{m_settings};
};

// The suffix is matched in any case and cut off once, from the end, so "a.task.disabled.task" is
// an enabled task named "a.task.disabled". The edges differ: ".task" parses to an empty name,
// while ".task.disabled" is no task file at all.
TEST(TaskFileNameTest, ParsesNameAndState) {
    using S = TaskState;
    const struct {
        const char* fileName;
        std::optional<TaskFileName> parsed;
    } kCases[] = {
        {"Alarm 1.task", TaskFileName{"Alarm 1", S::Enabled}},
        {"Alarm 1.task.disabled", TaskFileName{"Alarm 1", S::Disabled}},
        {"B.TASK.DISABLED", TaskFileName{"B", S::Disabled}},
        {"b.TaSk", TaskFileName{"b", S::Enabled}},
        {".task", TaskFileName{"", S::Enabled}},
        {"..task", TaskFileName{".", S::Enabled}},
        {"x.task.disabled", TaskFileName{"x", S::Disabled}},
        {"a.task.disabled.task", TaskFileName{"a.task.disabled", S::Enabled}},
        {"Wecker \xc3\xa4.task", TaskFileName{"Wecker \xc3\xa4", S::Enabled}},
        // One character outside the BMP: two UTF-16 code units, four bytes.
        {"\xf0\x9f\x98\x80.task.disabled", TaskFileName{"\xf0\x9f\x98\x80", S::Disabled}},
        {".task.disabled", std::nullopt},
        {"x.task.bak", std::nullopt},
        {"x.tasks", std::nullopt},
        {"x.disabled", std::nullopt},
        {"task", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(TaskStore::parseTaskFileName(c.fileName), c.parsed);
    }
}

// Ten files and a folder go in and six entries come out. An enabled file hides the disabled file
// of the same name, even if the suffix is in another case, so "A.task.disabled" and
// "d.Task.Disabled" drop out. "E" and "e" are different tasks and both stay.
TEST_F(TaskStoreTest, EnumerationListsEachTaskFileOnce) {
    add("A.task");
    add("A.task.disabled");
    add("B.TASK.DISABLED");
    add("C.task.disabled");
    add("d.task");
    add("d.Task.Disabled");  // the twin of d.task: the suffix differs in case only
    add("E.task");
    add("e.task.disabled");  // another task, whose name differs in case only
    add("notes.txt");
    add("x.task.bak");
    // The name parses as a task, so only a check of the entry's type can keep this folder out of
    // the list.
    std::filesystem::create_directory(file("y.task"));

    auto files = m_store.enumerateTaskFiles();
    // The order of the listing is not part of what is tested. Sorting by bytes puts "E.task"
    // before "d.task", as in the expected list.
    std::sort(files.begin(), files.end(),
              [](const TaskFile& a, const TaskFile& b) { return a.fileName < b.fileName; });
    const std::vector<TaskFile> expected = {
        {"A.task", "A", TaskState::Enabled},
        {"B.TASK.DISABLED", "B", TaskState::Disabled},
        {"C.task.disabled", "C", TaskState::Disabled},
        {"E.task", "E", TaskState::Enabled},
        {"d.task", "d", TaskState::Enabled},
        {"e.task.disabled", "e", TaskState::Disabled},
    };
    EXPECT_EQ(files, expected);

    // The source of the rename is the file as the folder spells it, while the target gets the
    // lower-case suffix: "B.TASK.DISABLED" becomes "B.task".
    m_store.setTaskFileEnabled("B", TaskState::Enabled);
    EXPECT_TRUE(exists(file("B.task")));
    EXPECT_FALSE(exists(file("B.TASK.DISABLED")));
}

TEST_F(TaskStoreTest, EnumerationOfAMissingFolderIsEmpty) {
    // The fixture's store has already settled on its folder in SetUp, so the new value is tested
    // with a second store. A missing folder counts as holding no tasks and raises no fault.
    m_settings.tasksFolder = settings::Value::string(m_home.file("no/such/folder"));
    TaskStore store(m_settings);
    EXPECT_TRUE(store.enumerateTaskFiles().empty());
}

// Numbers are tried from 1 and gaps are filled: with only "Task 2.task" present the answer is
// "Task 1". A name is in use if a file in either state has it in any case, so "TASK 1.task" and
// "task 2.TASK.DISABLED" together lead to "Task 3".
TEST_F(TaskStoreTest, FirstFreeNameSkipsNamesInUseInEitherStateAndCase) {
    const struct {
        std::vector<std::string> files;
        const char* format;
        const char* expected;
    } kCases[] = {
        {{"Task 1.task", "Task 2.task.disabled"}, kTaskNameFormat, "Task 3"},
        {{"Task 2.task"}, kTaskNameFormat, "Task 1"},
        {{"TASK 1.task", "task 2.TASK.DISABLED"}, kTaskNameFormat, "Task 3"},
        {{"Task 1.task", "Task 3.task"}, kAlarmNameFormat, "Alarm 1"},
        {{"Alarm 1.task"}, kAlarmNameFormat, "Alarm 2"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.expected);
        // Each case must start from an empty folder, or the files of the case before would use up
        // numbers. The folder itself goes too, so it has to be created again before add() can
        // write into it.
        std::filesystem::remove_all(folder());
        m_store.ensureTasksFolder();
        for (const auto& name : c.files) {
            add(name);
        }
        EXPECT_EQ(m_store.firstFreeName(c.format), c.expected);
        for (const auto& name : c.files) {
            // Each file name in the table ends in a task suffix, so parsed holds a value here. A
            // row with any other name would break the dereference below.
            const auto parsed = TaskStore::parseTaskFileName(name);
            EXPECT_FALSE(m_store.isTaskNameFree(parsed->name)) << name;
        }
        // firstFreeName and isTaskNameFree have to agree: the names of the files are taken and the
        // proposed one is free.
        EXPECT_TRUE(m_store.isTaskNameFree(c.expected));
    }
}

// A translation that lost its "%1!i!" names only one task; once that is taken, no number helps.
TEST_F(TaskStoreTest, FirstFreeNameOfAFormatWithoutNumberStops) {
    add("Task.task");
    // faultCodeOf gives the code of the fault that the lambda throws, or 0 if it throws none.
    // "Task" yields the same taken name for each number, so the search has to end with EEXIST
    // instead of counting on forever.
    EXPECT_EQ(testsupport::faultCodeOf([&] { m_store.firstFreeName("Task"); }),
              codeFromSystemError(EEXIST));
    // A string insert does not fit a number, so the format itself is refused with EINVAL before
    // any question of names in use.
    EXPECT_EQ(testsupport::faultCodeOf([&] { m_store.firstFreeName("Task %1!s!"); }),
              codeFromSystemError(EINVAL));
}

TEST_F(TaskStoreTest, EnableAndDisableRenameWithoutReplacing) {
    add("C.task", "enabled C");
    // Changing the state is a rename of the one file: the folder holds a single file after each
    // step, and the content read at the end is still the one written at the start.
    m_store.setTaskFileEnabled("C", TaskState::Disabled);
    EXPECT_EQ(fileNames(), std::vector<std::string>{"C.task.disabled"});
    m_store.setTaskFileEnabled("C", TaskState::Enabled);
    EXPECT_EQ(fileNames(), std::vector<std::string>{"C.task"});
    EXPECT_EQ(files::readFile(file("C.task")), "enabled C");

    // The disabled name is occupied in both rows, once with the suffix in capitals. Comparing only
    // the exact target path would miss the second row and leave the task with two disabled files.
    const struct {
        const char* existing;
        faults::FaultCode code;
    } kFailures[] = {
        {"C.task.disabled", codeFromSystemError(EEXIST)},
        {"C.TASK.DISABLED", codeFromSystemError(EEXIST)},
    };
    for (const auto& c : kFailures) {
        SCOPED_TRACE(c.existing);
        add(c.existing, "other");
        EXPECT_EQ(
            testsupport::faultCodeOf([&] { m_store.setTaskFileEnabled("C", TaskState::Disabled); }),
            c.code);
        // A refused rename must leave both files as they were: the source stays enabled and the
        // file in the way keeps its content.
        EXPECT_EQ(files::readFile(file("C.task")), "enabled C");
        EXPECT_EQ(files::readFile(file(c.existing)), "other");
        // The obstacle has to go before the next row, or "C.task.disabled" would still block the
        // rename and hide whether the spelling in capitals does so by itself.
        platform::removeFile(file(c.existing));
    }
    // With no file in either state there is nothing to rename, which is a fault here, unlike in
    // deleteTaskFiles, where a missing task counts as done.
    EXPECT_EQ(
        testsupport::faultCodeOf([&] { m_store.setTaskFileEnabled("Z", TaskState::Enabled); }),
        codeFromSystemError(ENOENT));
}

TEST_F(TaskStoreTest, DeleteRemovesBothFilesOfTheTask) {
    add("E.task");
    add("E.TASK.DISABLED");
    // A task whose name merely begins with "E", to show that the whole name is compared.
    add("E2.task");
    m_store.deleteTaskFiles("E");
    EXPECT_EQ(fileNames(), std::vector<std::string>{"E2.task"});

    // A task whose file was already removed by hand.
    EXPECT_EQ(testsupport::faultCodeOf([&] { m_store.deleteTaskFiles("E"); }), 0u);

    // A folder in the place of the task file is a real failure and is reported with EISDIR; only a
    // missing file is passed over in silence.
    std::filesystem::create_directory(file("F.task"));
    EXPECT_EQ(testsupport::faultCodeOf([&] { m_store.deleteTaskFiles("F"); }),
              codeFromSystemError(EISDIR));
}

// Two tasks whose names differ only in case, as files copied in by hand can make them.
TEST_F(TaskStoreTest, TheListShowsBothTwinsButDeletingOneKeepsTheOther) {
    add("a.task", "lower");
    add("A.task", "upper");
    auto files = m_store.enumerateTaskFiles();
    std::sort(files.begin(), files.end(),
              [](const TaskFile& x, const TaskFile& y) { return x.fileName < y.fileName; });
    EXPECT_EQ(files, (std::vector<TaskFile>{{"A.task", "A", TaskState::Enabled},
                                            {"a.task", "a", TaskState::Enabled}}));

    // An exact spelling wins over one that differs in case, so "a" means "a.task" alone. If all
    // names that match without regard to case were deleted, "A.task" would be lost as well.
    m_store.deleteTaskFiles("a");
    EXPECT_EQ(fileNames(), std::vector<std::string>{"A.task"});
    EXPECT_EQ(files::readFile(file("A.task")), "upper");
}

TEST_F(TaskStoreTest, DisablingATwinNeitherHidesItNorLetsTheOtherTwinsDeleteRemoveIt) {
    add("a.task", "lower");
    add("A.task", "upper");
    // The enabled "A.task" neither blocks this rename nor hides its result from the list, because
    // hiding needs the same spelling of the name, not just the same letters.
    m_store.setTaskFileEnabled("a", TaskState::Disabled);
    EXPECT_EQ(fileNames(), (std::vector<std::string>{"A.task", "a.task.disabled"}));
    const auto listed = m_store.enumerateTaskFiles();
    EXPECT_NE(std::find(listed.begin(), listed.end(),
                        TaskFile{"a.task.disabled", "a", TaskState::Disabled}),
              listed.end());

    // The delete removes both states of "A", but "a.task.disabled" belongs to the other spelling
    // and has to survive.
    m_store.deleteTaskFiles("A");
    EXPECT_EQ(fileNames(), std::vector<std::string>{"a.task.disabled"});
    EXPECT_EQ(files::readFile(file("a.task.disabled")), "lower");

    // The twin rule pairs only the files of one task.
    add("a.task", "lower again");
    // Now both files are spelled "a", so the enabled one hides the disabled one and a single entry
    // remains. With one entry no sorting is needed.
    EXPECT_EQ(m_store.enumerateTaskFiles(),
              (std::vector<TaskFile>{{"a.task", "a", TaskState::Enabled}}));
}

TEST_F(TaskStoreTest, ATwinIsAnotherTaskWhoseFileNeverBlocksEnablingOrDisabling) {
    add("Wake.task", "upper");
    add("wake.task", "lower");
    // Each twin is taken through both states in turn while the other stays enabled. If names were
    // compared without regard to case here, enabling "wake" again would fail with EEXIST because
    // of "Wake.task".
    m_store.setTaskFileEnabled("wake", TaskState::Disabled);
    m_store.setTaskFileEnabled("wake", TaskState::Enabled);
    EXPECT_EQ(fileNames(), (std::vector<std::string>{"Wake.task", "wake.task"}));
    m_store.setTaskFileEnabled("Wake", TaskState::Disabled);
    m_store.setTaskFileEnabled("Wake", TaskState::Enabled);
    EXPECT_EQ(fileNames(), (std::vector<std::string>{"Wake.task", "wake.task"}));
    EXPECT_EQ(files::readFile(file("wake.task")), "lower");
}

TEST_F(TaskStoreTest, AListedFileIsFoundByTheOneRuleWithItsPath) {
    add("x.TASK");
    add("Backup.task.disabled");
    add("backup.task");
    const struct {
        const char* typed;
        std::optional<TaskFile> found;
    } kCases[] = {
        {"x", TaskFile{"x.TASK", "x", TaskState::Enabled}},
        {"X", TaskFile{"x.TASK", "x", TaskState::Enabled}},
        // The exact spelling first, then the enabled one of the same name.
        {"Backup", TaskFile{"Backup.task.disabled", "Backup", TaskState::Disabled}},
        {"backup", TaskFile{"backup.task", "backup", TaskState::Enabled}},
        {"BACKUP", TaskFile{"backup.task", "backup", TaskState::Enabled}},
        {"nothing", std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(m_store.findTask(c.typed), c.found);
    }
    // filePath keeps the spelling found in the folder. A path composed from name and state would
    // end in "x.task", which is a different file where file names are case-sensitive.
    EXPECT_EQ(m_store.filePath(*m_store.findTask("x")), file("x.TASK"));
    // The scheduler's listing holds the enabled files as the folder spells them.
    auto enabled = m_store.enabledTaskFiles(taskdoc::TaskStore::MissingFolder::HoldsNoTasks);
    std::sort(enabled.begin(), enabled.end(),
              [](const TaskFile& a, const TaskFile& b) { return a.fileName < b.fileName; });
    EXPECT_EQ(enabled, (std::vector<TaskFile>{{"backup.task", "backup", TaskState::Enabled},
                                              {"x.TASK", "x", TaskState::Enabled}}));
    // The order is the one findTask follows, so the first element is the task that findTask
    // returns. "BACKUP" matches neither spelling exactly, so the enabled "backup" leads; "Backup"
    // matches exactly and leads although it is disabled.
    EXPECT_EQ(m_store.sameNameTasks("BACKUP"), (std::vector<std::string>{"backup", "Backup"}));
    EXPECT_EQ(m_store.sameNameTasks("Backup"), (std::vector<std::string>{"Backup", "backup"}));
    EXPECT_EQ(m_store.sameNameTasks("nothing"), std::vector<std::string>{});
}

TEST(TaskNameTest, OneRuleForTheSameNameAndTheRefusedNames) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // Folding reaches beyond ASCII but maps one character to one, so "ß" never equals "SS"; a
    // trailing blank counts as part of the name. The literal after \x9f is split because a hex
    // escape takes in all hex digits that follow, and the "e" is one.
    for (const Case& c : {Case{"Foo", "FOO", true}, Case{"\xc3\x84rger", "\xc3\xa4RGER", true},
                          Case{"stra\xc3\x9f"
                               "e",
                               "STRASSE", false},
                          Case{"Task 1", "Task 1 ", false}, Case{"", "", true}}) {
        EXPECT_EQ(sameTaskName(c.a, c.b), c.same) << c.a << " / " << c.b;
        // Keys must be equal exactly when sameTaskName says so; otherwise a lookup by key and a
        // direct comparison would disagree about which task is meant.
        EXPECT_EQ(taskNameKey(c.a) == taskNameKey(c.b), c.same) << c.a << " / " << c.b;
    }
    EXPECT_EQ(checkTaskName(""), TaskNameFault::Empty);
    EXPECT_EQ(checkTaskName("a/b"), TaskNameFault::HoldsSlash);
    // The length is given because a plain literal would be read only up to the NUL and pass as the
    // valid name "a".
    EXPECT_EQ(checkTaskName(std::string_view("a\0b", 3)), TaskNameFault::HoldsNul);
    EXPECT_EQ(checkTaskName(" Alarm 1"), TaskNameFault::None);
}

TEST_F(TaskStoreTest, ATypedNameResolvesByCaseButOnlyBySimpleFolding) {
    add("stra\xc3\x9f"
        "e.task",
        "street");
    add("Foo.task", "foo");

    // Full folding would make "STRASSE" the same name as "straße"; simple folding does not.
    EXPECT_TRUE(m_store.isTaskNameFree("STRASSE"));
    // No task has this name, so the call does nothing. With full folding it would delete the
    // "straße" task.
    m_store.deleteTaskFiles("STRASSE");
    EXPECT_TRUE(
        exists(file("stra\xc3\x9f"
                    "e.task")));
    EXPECT_FALSE(
        m_store.isTaskNameFree("STRA\xc3\x9f"
                               "E"));

    // The replace flow of an editor: a name typed in another case is taken, and acting on it
    // acts on the task that exists.
    EXPECT_FALSE(m_store.isTaskNameFree("FOO"));
    // existingTaskName returns the spelling found in the folder, and the name as typed if no task
    // matches, as the next line shows.
    EXPECT_EQ(m_store.existingTaskName("FOO"), "Foo");
    EXPECT_EQ(m_store.existingTaskName("STRASSE"), "STRASSE");
    // The new file keeps the name of the existing task: typing "FOO" gives "Foo.task.disabled",
    // not "FOO.task.disabled".
    m_store.setTaskFileEnabled("FOO", TaskState::Disabled);
    EXPECT_TRUE(exists(file("Foo.task.disabled")));
    m_store.setTaskFileEnabled("foo", TaskState::Enabled);
    EXPECT_EQ(files::readFile(file("Foo.task")), "foo");
    // The source is looked up without regard to case, while the target is spelled exactly as
    // given.
    EXPECT_TRUE(m_store.moveTaskFile("fOO", "Bar", TaskState::Enabled));
    EXPECT_EQ(files::readFile(file("Bar.task")), "foo");
    m_store.deleteTaskFiles("BAR");
    EXPECT_EQ(fileNames(), std::vector<std::string>{"stra\xc3\x9f"
                                                    "e.task"});
}

TEST_F(TaskStoreTest, MoveRenamesButNeverReplaces) {
    add("M.task.disabled", "M");
    add("N.task.disabled", "N");

    // A move reports a taken target or a missing source in its result, with the system's error
    // number in error and false as its truth value. setTaskFileEnabled throws a fault for the same
    // conditions.
    const MoveResult refused = m_store.moveTaskFile("M", "N", TaskState::Disabled);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error, EEXIST);
    // "n" is refused because of "N", so a move cannot create a pair of names that differ only in
    // case.
    const MoveResult refusedInOtherCase = m_store.moveTaskFile("M", "n", TaskState::Disabled);
    EXPECT_EQ(refusedInOtherCase.error, EEXIST);
    EXPECT_EQ(files::readFile(file("M.task.disabled")), "M");
    EXPECT_EQ(files::readFile(file("N.task.disabled")), "N");

    EXPECT_TRUE(m_store.moveTaskFile("M", "O", TaskState::Disabled));
    // The only task with the target's name is the source itself, so it must not count as being in
    // the way.
    EXPECT_TRUE(m_store.moveTaskFile("O", "o", TaskState::Disabled));  // a change of case only
    EXPECT_EQ(files::readFile(file("o.task.disabled")), "M");
    // "M" became "O" and then "o", so nothing is left under the old name.
    EXPECT_EQ(m_store.moveTaskFile("M", "P", TaskState::Disabled).error, ENOENT);
    EXPECT_EQ(fileNames(), (std::vector<std::string>{"N.task.disabled", "o.task.disabled"}));
}

TEST_F(TaskStoreTest, NamesThatWouldNameAnotherFileAreRefused) {
    // The explicit length keeps the NUL and the "b" after it in the string.
    const std::string withNul("a\0b", 3);
    // The store has no words of its own: the program words its refusals.
    const resources::ResourceModule strings(resources::sharedResources(), {},
                                            resources::SatelliteTag::LanguageIdHex);
    const std::string slashText = "A task name can't contain '/'.";
    const std::string nulText = "A task name can't contain a NUL character.";
    for (const auto& [badName, message, text] :
         {std::tuple{std::string("../escape"), kBadTaskName, slashText},
          std::tuple{std::string("a/b"), kBadTaskName, slashText},
          std::tuple{withNul, kTaskNameWithNul, nulText}}) {
        // A plain reference for the lambdas below: clang 14 cannot capture a structured binding.
        const std::string& name = badName;
        SCOPED_TRACE(name);
        // The lambdas refer to name by reference and are run within the same pass of the outer
        // loop. In the last entry "x" does not exist, so the target's name has to be checked
        // before the source is looked for; otherwise the outcome would be ENOENT in the result and
        // no exception.
        const std::vector<std::pair<const char*, std::function<void()>>> kOperations = {
            {"taskFilePath", [&] { m_store.taskFilePath(name, TaskState::Enabled); }},
            {"isTaskNameFree", [&] { m_store.isTaskNameFree(name); }},
            {"firstFreeName", [&] { m_store.firstFreeName(name + " %1!i!"); }},
            {"deleteTaskFiles", [&] { m_store.deleteTaskFiles(name); }},
            {"setTaskFileEnabled", [&] { m_store.setTaskFileEnabled(name, TaskState::Enabled); }},
            {"moveTaskFile from", [&] { m_store.moveTaskFile(name, "x", TaskState::Enabled); }},
            {"moveTaskFile to", [&] { m_store.moveTaskFile("x", name, TaskState::Enabled); }},
        };
        for (const auto& [operation, run] : kOperations) {
            SCOPED_TRACE(operation);
            try {
                run();
                // Reached only if the operation returned normally. A fault of another type is not
                // caught here and fails the test through the framework.
                ADD_FAILURE() << "not refused";
            } catch (const faults::MessageFault& fault) {
                // The fault is checked on three levels: the shared code of message faults, the id
                // of the message, and the text that the console's strings give for that id.
                EXPECT_EQ(fault.code(), faults::kFaultCode);
                EXPECT_EQ(fault.message(), message);
                EXPECT_EQ(faults::faultText(fault, resources::wordingOf(strings)), text);
            }
        }
    }
    // The refused operations must not have left a file behind, so the folder holds just the one
    // added now.
    add("x.task");
    EXPECT_EQ(fileNames(), std::vector<std::string>{"x.task"});
}

// A task document large enough (some 200 KB) that a writer killed at a random moment is often
// killed in the middle of writing it.
TaskDocument largeDocument(const std::string& program, char filler) {
    TaskDocument document = TaskDocument::create();
    document.setAppName(program);
    // The filler differs between the two documents, so a file mixed from both, or cut short, shows
    // up when the whole command line is compared.
    document.setCommandLine(std::string(200000, filler));
    auto schedule = std::make_shared<Schedule>();
    schedule->setMinutes("0,30");
    document.replaceSchedules({schedule});
    return document;
}

TEST_F(TaskStoreTest, AKilledWriterLeavesTheOldOrTheNewDocument) {
    const std::string path = m_store.taskFilePath("Killed", TaskState::Enabled);
    const TaskDocument documents[2] = {largeDocument("/usr/bin/a", 'a'),
                                       largeDocument("/usr/bin/b", 'b')};
    // A complete document is in place before the first writer starts, so a round whose writer is
    // killed before finishing any save still has an old document to find.
    documents[0].save(path);

    // The fixed seed repeats the same series of delays in each run. Where in a save the kill lands
    // still depends on how the system schedules the child.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delay(1, 30);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            // The child only writes, and never returns into the test.
            try {
                // The loop has no end of its own: the child stops only when it is killed or when
                // save throws. Alternating between the documents makes each save change the
                // content.
                for (unsigned i = 1;; ++i) {
                    documents[i % 2].save(path);
                }
            } catch (...) {
                // _exit ends the child without unwinding or running exit handlers, so the copied
                // test program cannot go on with the tests or clean up what belongs to the parent.
                _exit(1);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        kill(writer, SIGKILL);
        int status = 0;
        // Waiting makes sure that the writer is gone before the file is examined, and leaves no
        // zombie process behind.
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        // The child counts as killed only if a signal ended it. A normal exit means that save
        // threw, and the round would then prove nothing about interrupted writes.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own";

        EXPECT_EQ(testsupport::strictXmlFileError(path), std::nullopt);
        const Task task = loadTask(path);
        // The program name decides which document to expect, and the command line must then come
        // from the same one. A name that belongs to neither document fails in the next line.
        const bool isA = task.appName() == "/usr/bin/a";
        EXPECT_EQ(task.appName(), isA ? "/usr/bin/a" : "/usr/bin/b");
        EXPECT_EQ(task.commandLine(), std::string(200000, isA ? 'a' : 'b'));
        ASSERT_EQ(task.schedules().size(), 1u);
        // Minutes are read back as a bit mask: "0,30" sets bits 0 and 30, which is 1 + 1073741824
        // = 1073741825.
        EXPECT_EQ(task.schedules()[0]->minutes(), (1ull << 0) | (1ull << 30));

        // A temporary file of the killed writer may stay, but nothing a task listing would see.
        for (const auto& name : fileNames()) {
            if (name != "Killed.task") {
                // rfind with position 0 looks only at the start of the string, so a result of 0
                // means that the name begins with this prefix.
                EXPECT_EQ(name.rfind(".~bravik-", 0), 0u) << name;
                EXPECT_EQ(TaskStore::parseTaskFileName(name), std::nullopt) << name;
            }
        }
        EXPECT_EQ(m_store.enumerateTaskFiles(),
                  (std::vector<TaskFile>{{"Killed.task", "Killed", TaskState::Enabled}}));
    }
}

TEST(TasksFolderTest, ComesFromTheSettingsOrTheApplicationDataFolder) {
    testsupport::TempHome home;
    const std::string defaultFolder = home.file(".local/share/Bravik Tasks");
    const std::string configured = home.file("Storage Card/T");
    const std::string tooLong(275, 'x');  // 275 code units and a terminator exceed 550 bytes
    // A value that cannot be used leads to the default folder and not to a fault. The binary row
    // holds the very bytes of a valid path, which shows that the type of the value decides and not
    // its content.
    const struct {
        const char* label;
        std::optional<settings::Value> value;
        std::string expected;
    } kCases[] = {
        {"no value", std::nullopt, defaultFolder},
        {"string", settings::Value::string(configured), configured},
        {"not a string",
         settings::Value::binary(std::vector<std::uint8_t>(configured.begin(), configured.end())),
         defaultFolder},
        {"a number", settings::Value::dword(7), defaultFolder},
        {"empty", settings::Value::string(""), defaultFolder},
        {"relative", settings::Value::string("Storage Card/T"), defaultFolder},
        {"too long", settings::Value::string(tooLong), defaultFolder},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        // Settings and store are new in each case, because a store that has settled its folder
        // would not notice the next value.
        testsupport::TasksFolderSettings settings;
        settings.tasksFolder = c.value;
        TaskStore store(settings);
        EXPECT_EQ(store.tasksFolder(), c.expected);
        EXPECT_EQ(store.taskFilePath("A", TaskState::Disabled), c.expected + "/A.task.disabled");
        // Resolved once: a later change of the value is seen by the next process only.
        settings.tasksFolder = settings::Value::string("/elsewhere");
        EXPECT_EQ(store.tasksFolder(), c.expected);
    }
}

TEST(TasksFolderTest, EnsureCreatesTheLastComponentOnly) {
    testsupport::TempHome home;
    testsupport::TasksFolderSettings settings;
    {
        TaskStore store(settings);
        store.ensureTasksFolder();
        // The second call finds the folder in place and must pass without a fault.
        store.ensureTasksFolder();
        EXPECT_TRUE(std::filesystem::is_directory(home.file(".local/share/Bravik Tasks")));
    }
    settings.tasksFolder = settings::Value::string(home.file("Storage Card/T"));
    TaskStore store(settings);
    // "Storage Card" does not exist yet, and the store reports that instead of creating the parent
    // too.
    EXPECT_EQ(testsupport::faultCodeOf([&] { store.ensureTasksFolder(); }),
              codeFromSystemError(ENOENT));
    std::filesystem::create_directory(home.file("Storage Card"));
    // The same store succeeds once the parent is there, so an earlier failure is not remembered.
    store.ensureTasksFolder();
    EXPECT_TRUE(std::filesystem::is_directory(home.file("Storage Card/T")));
}

TEST(TasksFolderTest, StoreReadsTheSettingsStoreItIsGiven) {
    testsupport::TempHome home;
    const std::string configured = home.file("tasks");
    platform::SettingsStore settingsStore = platform::SettingsStore::openDefault();
    // This goes through the real settings store, and so ties the hive, key and value name used
    // here to those that TaskStore reads. The other tests set the value directly on a test object.
    settingsStore.write(settings::Hive::LocalMachine, settings::kBravikKey, settings::kTasksFolder,
                        settings::Value::string(configured));
    TaskStore store(settingsStore);
    EXPECT_EQ(store.tasksFolder(), configured);
}

TEST(AlarmTemplateTest, LivesInTheTemplatesFolder) {
    testsupport::TempHome home;
    // The file must be in place before the store is asked, as it is what names the templates
    // folder; "$HOME" in it stands for the temporary home.
    home.write(".config/user-dirs.dirs", "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n");
    testsupport::TasksFolderSettings settings;
    TaskStore store(settings);
    EXPECT_EQ(store.alarmTemplatePath(AccessMode::Reading, kTemplates),
              home.file("Vorlagen/alarm.tmpl"));

    // A second store is used so that the writing case stands on its own and does not build on an
    // answer given for reading.
    TaskStore writer(settings);
    EXPECT_EQ(writer.alarmTemplatePath(AccessMode::Writing, kTemplates),
              home.file("Vorlagen/alarm.tmpl"));
    EXPECT_TRUE(std::filesystem::is_directory(home.file("Vorlagen")));
}

TEST(AlarmTemplateTest, WritingCreatesAMissingTemplatesFolderEvenAfterReading) {
    testsupport::TempHome home;
    home.write(".config/user-dirs.dirs", "XDG_TEMPLATES_DIR=\"$HOME/Not/Yet/There\"\n");
    testsupport::TasksFolderSettings settings;
    TaskStore store(settings);
    const std::string expected = home.file("Not/Yet/There/alarm.tmpl");
    EXPECT_EQ(store.alarmTemplatePath(AccessMode::Reading, kTemplates), expected);
    // Asking for the path to read must not create even the first of the missing folders.
    EXPECT_FALSE(std::filesystem::exists(home.file("Not")));

    // The store has already answered once for reading, and that answer must not keep it from
    // creating the folder now. All three missing levels are created here, whereas
    // ensureTasksFolder adds only the last one.
    const auto path = store.alarmTemplatePath(AccessMode::Writing, kTemplates);
    // A fatal check, because the path is dereferenced in the next line.
    ASSERT_EQ(path, expected);
    TaskDocument::create().save(*path);
    EXPECT_EQ(testsupport::strictXmlFileError(expected), std::nullopt);
}

TEST(AlarmTemplateTest, WithoutTemplatesFolderBothModesUseTheDocumentsFallback) {
    testsupport::TempHome home;
    testsupport::TasksFolderSettings settings;
    // The fallback folder is called "Templates" although the console passes "Vorlagen": with no
    // older folder present, the name passed in does not affect the path.
    const std::string expected = home.file("Documents/Templates/alarm.tmpl");
    {
        // Reading creates nothing.
        TaskStore reader(settings);
        EXPECT_EQ(reader.alarmTemplatePath(AccessMode::Reading, kTemplates), expected);
        EXPECT_FALSE(std::filesystem::exists(home.file("Documents")));
    }

    TaskStore store(settings);
    EXPECT_EQ(store.alarmTemplatePath(AccessMode::Writing, kTemplates), expected);
    EXPECT_TRUE(std::filesystem::is_directory(home.file("Documents/Templates")));
    TaskDocument::create().save(expected);

    // A later process reads the template where this one wrote it; the fallback folder may exist
    // already when writing again.
    TaskStore later(settings);
    EXPECT_EQ(later.alarmTemplatePath(AccessMode::Reading, kTemplates), expected);
    TaskStore again(settings);
    EXPECT_EQ(again.alarmTemplatePath(AccessMode::Writing, kTemplates), expected);
}

TEST(AlarmTemplateTest, FallbackPathLongerThan260UnitsIsRefused) {
    // The home folder, a 240-character folder and "/Templates" come to more than 260.
    testsupport::TempHome home;
    // The separator, these 240 characters and "/Templates" come to 1 + 240 + 10 = 251 units, so a
    // home path of ten or more units goes beyond 260.
    const std::string documents = home.file(std::string(240, 'd'));
    home.write(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + documents + "\"\n");
    testsupport::TasksFolderSettings settings;
    TaskStore store(settings);
    // The two modes differ: a reader is told that there is no template path, while a writer gets a
    // fault, since it could not store its template.
    EXPECT_EQ(store.alarmTemplatePath(AccessMode::Reading, kTemplates), std::nullopt);
    EXPECT_EQ(
        testsupport::faultCodeOf([&] { store.alarmTemplatePath(AccessMode::Writing, kTemplates); }),
        0x800700A1u);
    // The refusal comes before any folder is created.
    EXPECT_FALSE(std::filesystem::exists(documents + "/Templates"));
}

// The console names the templates folder no longer in its language: a template written by an
// English console is read by a German one, and one that a German console of an earlier version
// wrote to "Vorlagen" is still found.
TEST(AlarmTemplateTest, TheTemplateIsFoundWhenTheLanguageChanges) {
    testsupport::TempHome home;
    testsupport::TasksFolderSettings settings;
    {
        TaskStore english(settings);
        // The English console passes its own name for the folder; the German one below passes
        // "Vorlagen" and must still arrive at the same file.
        const auto path = english.alarmTemplatePath(AccessMode::Writing, "Templates");
        ASSERT_TRUE(path);
        TaskDocument::create().save(*path);
    }
    TaskStore german(settings);
    EXPECT_EQ(german.alarmTemplatePath(AccessMode::Reading, kTemplates),
              home.file("Documents/Templates/alarm.tmpl"));

    // As long as "Documents/Templates" holds a template, that one is used. It has to go so that
    // the older folder is the only place left.
    std::filesystem::remove_all(home.file("Documents/Templates"));
    home.write("Documents/Vorlagen/alarm.tmpl", "<task appname='x'/>");
    // Writing must also return the older file, or saving would start a second template beside the
    // one in use. Each mode gets a new store, so neither answer can come from the other.
    for (const AccessMode mode : {AccessMode::Reading, AccessMode::Writing}) {
        TaskStore earlier(settings);
        EXPECT_EQ(earlier.alarmTemplatePath(mode, kTemplates),
                  home.file("Documents/Vorlagen/alarm.tmpl"));
    }
}

}  // namespace

}  // namespace bravik::taskdoc
