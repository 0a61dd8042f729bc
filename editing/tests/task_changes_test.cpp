// task_changes_test.cpp - each change of a task against case twins, a taken name, a vanished
// file, a folder that cannot be written and a name that is too long, and the name checks.
#include "editing/task_changes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "common/file_descriptor.h"
#include "common/settings.h"
#include "platform/file_system.h"
#include "resources/bravikmc_ids.h"
#include "testsupport/tasks_folder_settings.h"
#include "testsupport/temp_home.h"

namespace bravik::editing {
namespace {

using taskdoc::TaskState;
using namespace resources::ids;

// A file's name and its content, as a row sets the folder up and expects it afterwards.
using Files = std::vector<std::pair<std::string, std::string>>;

// The program name marks the document: files() reduces a document to it, so "/bin/new" in a row's
// result shows that this document was written.
taskdoc::TaskDocument documentRunning(const std::string& program) {
    taskdoc::TaskDocument document = taskdoc::TaskDocument::create();
    document.setAppName(program);
    return document;
}

// What an operation came to: "ok", "already", a refusal's message ("refused 187"), "no such
// task" or a system error's name.
std::string outcomeOf(const std::function<std::string()>& operation) {
    // An operation that ends normally reports its own text, and the expected exceptions become
    // words, so a row compares one string either way. Any other exception leaves this function and
    // fails the test.
    try {
        return operation();
    } catch (const NoSuchTask&) {
        return "no such task";
    } catch (const faults::MessageFault& fault) {
        // The message number is compared instead of its wording, so the rows need no string
        // resources.
        return "refused " + std::to_string(fault.message());
    } catch (const faults::W32Fault& fault) {
        // Only the errors that the rows expect get a name. Any other keeps its number, so a failed
        // comparison still shows which error came.
        switch (fault.systemError()) {
            case EEXIST:
                return "EEXIST";
            case EACCES:
                return "EACCES";
            case ENOTDIR:
                return "ENOTDIR";
            default:
                return "errno " + std::to_string(fault.systemError());
        }
    }
}

// Every test gets a new fixture, and the changes run on real files in the store's folder. Expected
// results can therefore be read straight from the file system.
class TaskChangesTest : public ::testing::Test {
protected:
    TaskChangesTest() { m_store.ensureTasksFolder(); }

    std::string folder() { return m_store.tasksFolder(); }
    // Tests call this themselves; it is not the SetUp that gtest runs. It adds files without
    // clearing the folder first. The content is mostly a bare word and no task document, so a word
    // that turns up again under a new name shows that the file's bytes were carried over.
    void setUp(const Files& files) {
        for (const auto& [name, content] : files) {
            // The stream is a temporary that closes at the end of the statement, so the content is
            // on disk before the change runs.
            std::ofstream(folder() + "/" + name) << content;
        }
    }
    // The files of the folder and their contents; a document's content is its program.
    Files files() {
        Files found;
        for (const auto& entry : platform::listFolder(folder())) {
            std::string content = files::readFile(folder() + "/" + entry.name);
            // Only content that looks like a task document is parsed. The bare words from setUp
            // would not open as one and are returned as they are.
            if (content.starts_with("<?xml") || content.starts_with("<task")) {
                content = taskdoc::TaskDocument::open(folder() + "/" + entry.name).appName();
            }
            found.emplace_back(entry.name, content);
        }
        // A folder listing has no guaranteed order. Sorting is by byte, so capitals come before
        // small letters, and a row's expected files must be written that way: "Wake.task" before
        // "wake.task", "c.TASK" before "c.task.disabled".
        std::sort(found.begin(), found.end());
        return found;
    }

    // Members are built in the order declared: the store takes the settings and the changes take
    // the store, so these lines cannot be reordered freely.
    testsupport::TempHome m_home;
    testsupport::TasksFolderSettings m_settings;
    taskdoc::TaskStore m_store{m_settings};
    TaskChanges m_changes{m_store};
};

// setEnabled returns a missing task as a value where update throws. Using the words of outcomeOf
// lets both kinds of change share one outcome column.
std::string stateChangeText(StateChange change) {
    switch (change) {
        case StateChange::Changed:
            return "ok";
        case StateChange::AlreadyInState:
            return "already";
        case StateChange::NoSuchTask:
            return "no such task";
    }
    // Reached only by a value outside the enumerators. With no default case above, a compiler can
    // warn when a new enumerator is not handled.
    return {};
}

// Each row gives the files before, one change, its outcome and the files after. In every row that
// is refused or finds no task, the files after equal those before, so a failed change must leave
// nothing half done.
TEST_F(TaskChangesTest, EachChangeAgainstTwinsTakenNamesVanishedFilesAndLongNames) {
    const auto doc = documentRunning("/bin/new");
    // With ".task" this name is 255 bytes and would just fit. It is refused because the 14 bytes
    // of ".task.disabled" would make it 264.
    const std::string tooLong(250, 'n');
    using Changes = TaskChanges;
    const struct {
        const char* what;
        Files before;
        std::function<std::string(Changes&)> change;
        std::string outcome;
        Files after;
    } kCases[] = {
        // Case twins: two tasks whose names differ only in letter case.
        {"twin disabled and enabled again",
         {{"Wake.task", "upper"}, {"wake.task", "lower"}},
         [](Changes& c) {
             // "wake" must pick the file with exactly that spelling, both when disabling and when
             // enabling again. Two successes join to "okok", and Wake.task stays as it was.
             const std::string disabled =
                 stateChangeText(c.setEnabled("wake", TaskState::Disabled));
             return disabled + stateChangeText(c.setEnabled("wake", TaskState::Enabled));
         },
         "okok",
         {{"Wake.task", "upper"}, {"wake.task", "lower"}}},
        {"twin removed by its exact name",
         {{"Wake.task", "upper"}, {"wake.task", "lower"}},
         [](Changes& c) { return c.remove("wake") ? "ok" : "none"; },
         "ok",
         {{"Wake.task", "upper"}}},
        {"twin renamed to the other's name, replacing refused",
         {{"Wake.task", "upper"}, {"wake.task", "lower"}},
         [](Changes& c) {
             // The new name differs from both files only in case. The task's own file does not
             // count as taken, but its twin Wake.task does, hence EEXIST.
             c.update("wake", TaskState::Enabled, "WAKE", nullptr, Replacing::No);
             return "ok";
         },
         "EEXIST",
         {{"Wake.task", "upper"}, {"wake.task", "lower"}}},
        {"twin renamed to the other's name, replacing it",
         {{"Wake.task", "upper"}, {"wake.task", "lower"}},
         [](Changes& c) {
             // Two files become one: the twin goes, and WAKE.task holds "lower", the content of
             // the task that was renamed. The null document means the content is kept.
             c.update("wake", TaskState::Enabled, "WAKE", nullptr, Replacing::SameNameTasks);
             return "ok";
         },
         "ok",
         {{"WAKE.task", "lower"}}},
        {"a change of letter case only renames",
         {{"wake up.task.disabled", "x"}},
         [](Changes& c) {
             // With no twin around, the only match is the task itself, so the rename passes even
             // though replacing is refused.
             c.update("wake up", TaskState::Disabled, "Wake Up", nullptr, Replacing::No);
             return "ok";
         },
         "ok",
         {{"Wake Up.task.disabled", "x"}}},
        {"a file whose suffix differs in case is edited in place",
         {{"x.TASK", "x"}},
         [&](Changes& c) {
             // The new content goes into x.TASK itself. Writing to x.task would leave two files
             // for one task.
             c.update("x", TaskState::Enabled, "x", &doc, Replacing::No);
             return "ok";
         },
         "ok",
         {{"x.TASK", "/bin/new"}}},
        // A name that another task has.
        {"create over a taken name, refused",
         {{"Backup.task.disabled", "old"}},
         [&](Changes& c) {
             // A name counts as taken across letter case and state: a disabled Backup blocks an
             // enabled "backup".
             c.create("backup", TaskState::Enabled, doc, Replacing::No);
             return "ok";
         },
         "EEXIST",
         {{"Backup.task.disabled", "old"}}},
        {"create over a taken name, replacing it",
         {{"Backup.task.disabled", "old"}},
         [&](Changes& c) {
             // The old file has another case and another suffix, so writing backup.task does not
             // overwrite it. It has to be removed as well.
             c.create("backup", TaskState::Enabled, doc, Replacing::SameNameTasks);
             return "ok";
         },
         "ok",
         {{"backup.task", "/bin/new"}}},
        {"rename onto a taken name, replacing it, with new fields",
         {{"a.task", "a"}, {"B.task.disabled", "b"}},
         [&](Changes& c) {
             // One call renames, stores new fields and replaces a disabled task of another case.
             // Both a.task and B.task.disabled must be gone afterwards.
             c.update("a", TaskState::Enabled, "b", &doc, Replacing::SameNameTasks);
             return "ok";
         },
         "ok",
         {{"b.task", "/bin/new"}}},
        {"disable a task whose disabled file exists too",
         {{"c.task.disabled", "d"}, {"c.TASK", "e"}},
         [](Changes& c) { return stateChangeText(c.setEnabled("c", TaskState::Disabled)); },
         "EEXIST",
         {{"c.TASK", "e"}, {"c.task.disabled", "d"}}},
        // A file that went away since it was listed.
        {"update of a vanished file",
         {},
         [&](Changes& c) {
             // A document is at hand, yet the update must not turn into a create: no new.task may
             // appear.
             c.update("gone", TaskState::Enabled, "new", &doc, Replacing::No);
             return "ok";
         },
         "no such task",
         {}},
        {"enable of a vanished file",
         {},
         [](Changes& c) { return stateChangeText(c.setEnabled("gone", TaskState::Enabled)); },
         "no such task",
         {}},
        {"remove of a vanished file",
         {},
         [](Changes& c) { return c.remove("gone") ? "ok" : "no such task"; },
         "no such task",
         {}},
        {"disable of a disabled task",
         {{"d.task.disabled", "d"}},
         [](Changes& c) { return stateChangeText(c.setEnabled("D", TaskState::Disabled)); },
         "already",
         {{"d.task.disabled", "d"}}},
        // Names refused before anything is written.
        {"create with a name too long for the file system",
         {},
         [&](Changes& c) {
             c.create(tooLong, TaskState::Enabled, doc, Replacing::No);
             return "ok";
         },
         "refused " + std::to_string(bravikmc::kTaskNameTooLong),
         {}},
        {"rename to a name too long, with new fields",
         {{"a.task", "a"}},
         [&](Changes& c) {
             // The name is checked before the fields are stored, since a.task still holds "a"
             // afterwards.
             c.update("a", TaskState::Enabled, tooLong, &doc, Replacing::No);
             return "ok";
         },
         "refused " + std::to_string(bravikmc::kTaskNameTooLong),
         {{"a.task", "a"}}},
        {"create with a line break in the name",
         {},
         [&](Changes& c) {
             c.create("two\nlines", TaskState::Enabled, doc, Replacing::No);
             return "ok";
         },
         "refused " + std::to_string(bravikmc::kTaskNameWithControl),
         {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // A row must not see the files of the one before, so the folder is removed and made again.
        // The same m_changes serves all rows and has to cope with that.
        std::filesystem::remove_all(folder());
        m_store.ensureTasksFolder();
        setUp(c.before);
        EXPECT_EQ(outcomeOf([&] { return c.change(m_changes); }), c.outcome);
        EXPECT_EQ(files(), c.after);
    }
}

TEST_F(TaskChangesTest, AFolderThatCannotBeWrittenIsReportedBeforeWriting) {
    const auto doc = documentRunning("/bin/new");
    // Beneath a plain file no tasks folder can be made, whoever runs the test (root included).
    m_home.write("plain", "x");
    testsupport::TasksFolderSettings settings;
    settings.tasksFolder = settings::Value::string(m_home.file("plain/Tasks"));
    taskdoc::TaskStore store(settings);
    TaskChanges changes(store);
    // The check answers false where the create below throws, so a caller can ask first without
    // handling an exception.
    EXPECT_FALSE(changes.canWriteTasksFolder());
    EXPECT_EQ(outcomeOf([&] {
                  changes.create("a", TaskState::Enabled, doc, Replacing::No);
                  return "ok";
              }),
              "ENOTDIR");

    // The skip leaves the test here, so the part that works without mode bits comes first and runs
    // for root too.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into a folder whatever its mode bits say; the rows of an "
                        "existing read-only folder need another user";
    }
    setUp({{"a.task", "a"}});
    // Mode 0555 lets the folder be listed and entered but takes no new, renamed or removed
    // entries. If chmod failed, the checks below would prove nothing, hence the assert.
    ASSERT_EQ(chmod(folder().c_str(), 0555), 0);
    EXPECT_FALSE(m_changes.canWriteTasksFolder());
    EXPECT_EQ(outcomeOf([&] {
                  m_changes.create("b", TaskState::Enabled, doc, Replacing::No);
                  return "ok";
              }),
              "EACCES");
    EXPECT_EQ(outcomeOf([&] {
                  // The file a.task is itself still writable; it is the folder that refuses the
                  // entry for "c".
                  m_changes.update("a", TaskState::Enabled, "c", &doc, Replacing::No);
                  return "ok";
              }),
              "EACCES");
    // Nothing inside the folder could be deleted without write permission, so it is given back
    // before the test ends.
    chmod(folder().c_str(), 0755);
    EXPECT_EQ(files(), (Files{{"a.task", "a"}}));
}

// The limit follows from the longest file name a task can get: 241 + 14 = 255 bytes fits, 242 + 14
// = 256 does not. Control characters include DEL and U+0085, which is the two bytes c2 85 in
// UTF-8. The bytes c3 a4 are an ordinary letter and pass, so high bytes alone are no fault.
TEST_F(TaskChangesTest, NameChecksInTheirOrder) {
    // The test folder's file system allows 255 bytes a name, and the disabled file adds 14.
    const struct {
        // A std::string and not a C string, because one row holds a zero byte; its length of 3 is
        // given explicitly, or the name would end after "a".
        std::string name;
        NameFault fault;
    } kCases[] = {
        {"", NameFault::Empty},
        {"a/b", NameFault::HoldsSlash},
        {std::string("a\0b", 3), NameFault::HoldsNul},
        {"tab\there", NameFault::HoldsControl},
        {"del\x7f", NameFault::HoldsControl},
        {"c1 \xc2\x85", NameFault::HoldsControl},
        {std::string(241, 'x'), NameFault::None},
        {std::string(242, 'x'), NameFault::TooLong},
        // Bytes count, not characters: 121 two-byte letters are 242 bytes.
        {[] {
             std::string name;
             for (int i = 0; i < 121; ++i) {
                 name += "\xc3\xa4";
             }
             return name;
         }(),
         NameFault::TooLong},
        {"Wecker \xc3\xa4", NameFault::None},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const NameCheck check = checkNewTaskName(m_store, c.name);
        EXPECT_EQ(check.fault, c.fault);
        // Only this fault carries a limit, which the refusal then inserts into its message as
        // text.
        if (c.fault == NameFault::TooLong) {
            EXPECT_EQ(check.maxBytes, 241u);
            EXPECT_EQ(nameRefusal(check).inserts(), std::vector<std::string>{"241"});
        }
    }
}

}  // namespace
}  // namespace bravik::editing
