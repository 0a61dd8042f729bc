// file_system_test.cpp - atomic replacement, refusing renames, listing and reading files.
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include <gtest/gtest.h>

#include "common/faults.h"
#include "common/file_descriptor.h"
#include "testsupport/fault_code.h"
#include "testsupport/temp_home.h"

namespace bravik::platform {
namespace {

using faults::codeFromSystemError;

// Runs file replacement, renaming, listing, reading and descriptor ownership against real files,
// so the expected errors are the ones the kernel reports. The fixture gives a test its own folder
// inside a temporary home; the test fills it and then compares contents, modes and the sorted
// listing. Comparing the complete listing is how a leftover temporary file is noticed. Failing
// calls run inside faultCodeOf, whose result is compared with the code made from an errno value,
// with 0 standing for no fault. Steps within a test build on each other, so their order matters.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator yields names in no particular order, so comparisons with a fixed list
    // need them sorted.
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the permission, set-id and sticky bits and drops the file type, so the result compares
// directly with values such as 0640. stat follows links, so a link would report its target's mode.
mode_t modeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// GoogleTest builds a new fixture for each test, so files made by one test are not seen by the
// next. The working folder is a subfolder of the home, which keeps anything else stored in the
// home out of the listings.
class FileSystemTest : public ::testing::Test {
protected:
    std::string folder() const { return m_home.file("files"); }
    std::string file(const std::string& name) const { return folder() + "/" + name; }
    void SetUp() override { std::filesystem::create_directories(folder()); }

    testsupport::TempHome m_home;
};

TEST_F(FileSystemTest, ReplaceFileCreatesAndReplacesWithoutLeavingTemporaries) {
    const std::string path = file("A.task");
    replaceFile(path, "first");
    EXPECT_EQ(files::readFile(path), "first");
    // The mask can only be read by setting it, so it is set and put back at once. With a mask of
    // 022 the new file must have mode 0644, with 077 it must have 0600.
    const mode_t mask = umask(022);
    umask(mask);
    EXPECT_EQ(modeOf(path), 0644 & ~mask);

    // A replaced file keeps its mode: the temporary file would otherwise impose 0600.
    chmod(path.c_str(), 0640);
    // The explicit length keeps the NUL byte and what follows it; built from the bare literal, the
    // string would end after "x".
    const std::string binary("x\0y\n", 4);
    replaceFile(path, binary);
    EXPECT_EQ(files::readFile(path), binary);
    EXPECT_EQ(modeOf(path), 0640u);

    replaceFile(path, "");
    EXPECT_EQ(files::readFile(path), "");
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"A.task"});
}

TEST_F(FileSystemTest, ReplaceFileFailureLeavesTheOldFileAndNoTemporary) {
    std::filesystem::create_directories(file("dir.task"));
    // A folder in the target's place is not replaced, and a missing parent folder is not created.
    // Both cases must also clean up, which the listing below checks.
    EXPECT_EQ(testsupport::faultCodeOf([&] { replaceFile(file("dir.task"), "x"); }),
              codeFromSystemError(EISDIR));
    EXPECT_EQ(testsupport::faultCodeOf([&] { replaceFile(file("missing/A.task"), "x"); }),
              codeFromSystemError(ENOENT));
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"dir.task"});
}

// A file-size limit makes write(2) fail with EFBIG part way through, as a full disk fails with
// ENOSPC; it binds root as well, which a read-only folder would not.
TEST_F(FileSystemTest, ReplaceFileThatCannotBeWrittenInFullKeepsTheOldContent) {
    const std::string path = file("A.task");
    replaceFile(path, "old content");

    // By default SIGXFSZ ends the process. Ignored, it lets write return EFBIG, which is the error
    // under test.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previousLimit{};
    getrlimit(RLIMIT_FSIZE, &previousLimit);
    rlimit limit = previousLimit;
    // Lowering just the soft limit lets the process raise it again afterwards without privileges.
    // The 100000 bytes written below go well past 4096, while the old content stays far under it.
    limit.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto code =
        testsupport::faultCodeOf([&] { replaceFile(path, std::string(100000, 'n')); });
    // The limit and the handler belong to the whole process, so they are restored before the
    // checks, which may themselves write output.
    setrlimit(RLIMIT_FSIZE, &previousLimit);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(code, codeFromSystemError(EFBIG));
    EXPECT_EQ(files::readFile(path), "old content");
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"A.task"});
}

// Both files must survive a refused rename with their own content. A plain rename(2) would
// silently replace the target.
TEST_F(FileSystemTest, RenameNoReplaceRefusesAnExistingTarget) {
    replaceFile(file("C.task"), "enabled");
    replaceFile(file("C.task.disabled"), "disabled");
    EXPECT_EQ(
        testsupport::faultCodeOf([&] { renameNoReplace(file("C.task"), file("C.task.disabled")); }),
        codeFromSystemError(EEXIST));
    EXPECT_EQ(files::readFile(file("C.task")), "enabled");
    EXPECT_EQ(files::readFile(file("C.task.disabled")), "disabled");

    EXPECT_EQ(testsupport::faultCodeOf([&] { renameNoReplace(file("C.task"), file("D.task")); }),
              0u);
    EXPECT_EQ(files::readFile(file("D.task")), "enabled");
    // The source went away with the successful rename, so a second attempt finds nothing. This
    // also shows that the file was moved and not copied.
    EXPECT_EQ(testsupport::faultCodeOf([&] { renameNoReplace(file("C.task"), file("E.task")); }),
              codeFromSystemError(ENOENT));
}

TEST_F(FileSystemTest, SimpleOperationsReportTheSystemError) {
    replaceFile(file("f"), "x");
    symlink("nowhere", file("dangling").c_str());

    // queryAttributes returns the errno value itself instead of raising a fault, so these rows
    // compare with plain numbers. The dangling link gives 0 because the link itself is examined,
    // not its missing target.
    EXPECT_EQ(queryAttributes(file("f")), 0);
    EXPECT_EQ(queryAttributes(file("dangling")), 0);
    EXPECT_EQ(queryAttributes(file("none")), ENOENT);
    EXPECT_EQ(queryAttributes(file("f/x")), ENOTDIR);

    EXPECT_EQ(testsupport::faultCodeOf([&] { createFolder(file("sub"), IfExists::Fail); }), 0u);
    EXPECT_EQ(testsupport::faultCodeOf([&] { createFolder(file("sub"), IfExists::Fail); }),
              codeFromSystemError(EEXIST));
    // IfExists::Ok tolerates an existing folder but does not create missing parents: "a" does not
    // exist, so "a/b" fails.
    EXPECT_EQ(testsupport::faultCodeOf([&] { createFolder(file("a/b"), IfExists::Ok); }),
              codeFromSystemError(ENOENT));

    EXPECT_EQ(testsupport::faultCodeOf([&] { removeFile(file("f")); }), 0u);
    EXPECT_EQ(testsupport::faultCodeOf([&] { removeFile(file("f")); }),
              codeFromSystemError(ENOENT));
    // removeFile does not remove folders, not even an empty one like this.
    EXPECT_EQ(testsupport::faultCodeOf([&] { removeFile(file("sub")); }),
              codeFromSystemError(EISDIR));

    EXPECT_EQ(testsupport::faultCodeOf([&] { files::readFile(file("none")); }),
              codeFromSystemError(ENOENT));
    EXPECT_EQ(testsupport::faultCodeOf([&] { files::readFile(file("sub")); }),
              codeFromSystemError(EISDIR));
    EXPECT_EQ(testsupport::faultCodeOf([&] { listFolder(file("none")); }),
              codeFromSystemError(ENOENT));
}

// Links are classified by what they lead to, so a link to a folder counts as a folder. A dangling
// link is listed as a non-folder and does not make the listing fail.
TEST_F(FileSystemTest, ListFolderTellsFoldersFromFiles) {
    replaceFile(file("a.task"), "x");
    std::filesystem::create_directories(file("y.task"));
    symlink("y.task", file("link-to-folder").c_str());
    symlink("a.task", file("link-to-file").c_str());
    symlink("nowhere", file("dangling").c_str());

    auto entries = listFolder(folder());
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    const std::vector<std::pair<std::string, bool>> expected = {
        {"a.task", false},        {"dangling", false}, {"link-to-file", false},
        {"link-to-folder", true}, {"y.task", true},
    };
    // A wrong count has to stop the test here, because the loop indexes entries by the expected
    // size.
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(entries[i].name, expected[i].first);
        EXPECT_EQ(entries[i].isDirectory, expected[i].second);
    }
}

// A missing file makes removeFileIfPresent return false, and an existing folder satisfies
// createFolder with IfExists::Ok. Other errors still surface as faults, such as EISDIR for
// removing a folder.
TEST_F(FileSystemTest, ExpectedOutcomesAreResultsNotFaults) {
    replaceFile(file("f"), "x");
    EXPECT_TRUE(removeFileIfPresent(file("f")));
    EXPECT_FALSE(removeFileIfPresent(file("f")));
    std::filesystem::create_directories(file("sub"));
    EXPECT_EQ(testsupport::faultCodeOf([&] { removeFileIfPresent(file("sub")); }),
              codeFromSystemError(EISDIR));

    EXPECT_NO_THROW(createFolder(file("sub"), IfExists::Ok));
    symlink("sub", file("link-to-sub").c_str());
    // A link that leads to a folder is accepted as the existing folder.
    EXPECT_NO_THROW(createFolder(file("link-to-sub"), IfExists::Ok));
    // A file in the folder's place is no existing folder.
    replaceFile(file("plain"), "x");
    EXPECT_EQ(testsupport::faultCodeOf([&] { createFolder(file("plain"), IfExists::Ok); }),
              codeFromSystemError(EEXIST));
}

TEST_F(FileSystemTest, NameLimitAndWritabilityAreAskedWhereTheFolderWouldBe) {
    // The test folder lives on a local file system (ext4, tmpfs, overlayfs), whose names have at
    // most 255 bytes; a folder not made yet is answered for its nearest existing parent.
    EXPECT_EQ(maxFileNameBytes(folder()), 255u);
    EXPECT_EQ(maxFileNameBytes(file("not/made/yet")), 255u);
    EXPECT_TRUE(canCreateFilesIn(folder()));
    EXPECT_TRUE(canCreateFilesIn(file("not/made/yet")));
    // Beneath a plain file nothing can be made, whoever asks (root included).
    replaceFile(file("plain"), "x");
    EXPECT_FALSE(canCreateFilesIn(file("plain")));
    EXPECT_FALSE(canCreateFilesIn(file("plain/Tasks")));
    if (geteuid() != 0) {
        // Root writes whatever the mode bits say, so this row holds for other users only.
        std::filesystem::create_directories(file("locked"));
        chmod(file("locked").c_str(), 0555);
        EXPECT_FALSE(canCreateFilesIn(file("locked")));
        chmod(file("locked").c_str(), 0755);
    }
}

// Replacing by rename alone would put a regular file where the link was and leave the target old.
// The chain link2.task to link.task to real/a.task must therefore be resolved first, with each
// relative target taken from the folder of its link.
TEST_F(FileSystemTest, ReplacingALinkedFileWritesItsTargetAndKeepsTheLink) {
    std::filesystem::create_directories(file("real"));
    replaceFile(file("real/a.task"), "old");
    // A relative link, itself reached through another link.
    symlink("real/a.task", file("link.task").c_str());
    symlink("link.task", file("link2.task").c_str());

    replaceFile(file("link2.task"), "new");

    EXPECT_EQ(files::readFile(file("real/a.task")), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(file("link.task")));
    EXPECT_TRUE(std::filesystem::is_symlink(file("link2.task")));
    // The folder of the real file is checked for leftovers, not just the one holding the links.
    EXPECT_EQ(namesIn(file("real")), std::vector<std::string>{"a.task"});

    // A link that names itself never resolves, so following it must end with ELOOP instead of
    // running on.
    symlink("link-loop", file("link-loop").c_str());
    EXPECT_EQ(testsupport::faultCodeOf([&] { replaceFile(file("link-loop"), "x"); }),
              codeFromSystemError(ELOOP));
}

TEST_F(FileSystemTest, ReadFileRefusesWhatIsNotASmallRegularFile) {
    ASSERT_EQ(mkfifo(file("pipe.task").c_str(), 0600), 0);
    symlink("/dev/zero", file("zero.task").c_str());
    std::filesystem::create_directories(file("folder.task"));
    replaceFile(file("big.task"), std::string(2000, 'x'));
    // The limit applies to the file behind the link: 2000 bytes, although the link itself stores
    // just the 8 characters of its target's name.
    symlink("big.task", file("link-to-big.task").c_str());

    const struct {
        std::string name;
        int error;
    } cases[] = {
        // A FIFO without a writer would block a plain open for ever.
        {"pipe.task", EINVAL},
        // A device never ends: reading it whole ran out of memory.
        {"zero.task", EINVAL},
        {"folder.task", EISDIR},
        {"big.task", EFBIG},
        {"link-to-big.task", EFBIG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file(c.name);
        try {
            // The limit of 1000 bytes lies below the 2000 of big.task, so that file fails by size
            // while the others fail by type.
            files::readFile(path, 1000);
            ADD_FAILURE() << "no fault";
        } catch (const faults::W32Fault& fault) {
            EXPECT_EQ(fault.systemError(), c.error);
            // The log line must say which file was skipped.
            EXPECT_NE(fault.narrowText().find(path), std::string::npos) << fault.narrowText();
        }
    }
    // The limit is inclusive: a file of exactly 2000 bytes passes a limit of 2000.
    EXPECT_EQ(files::readFile(file("big.task"), 2000).size(), 2000u);
}

// One descriptor passes through three owners, by move construction and then by move assignment. A
// moved-from owner must hold -1, or two owners would close the same number.
TEST_F(FileSystemTest, FileDescriptorMovesAndReleasesOwnership) {
    replaceFile(file("f"), "x");
    files::FileDescriptor first(open(file("f").c_str(), O_RDONLY | O_CLOEXEC));
    const int fd = first.get();
    ASSERT_GE(fd, 0);

    files::FileDescriptor second(std::move(first));
    EXPECT_EQ(second.get(), fd);
    EXPECT_EQ(first.get(), -1);  // NOLINT(bugprone-use-after-move): the moved-from state
    files::FileDescriptor third;
    third = std::move(second);
    EXPECT_EQ(third.get(), fd);

    const int released = third.release();
    EXPECT_EQ(released, fd);
    EXPECT_EQ(third.close(), 0);  // owns nothing any more
    // Still open: the owner let go of it without closing it.
    EXPECT_EQ(fcntl(released, F_GETFD), FD_CLOEXEC);
    // After release the caller owns the descriptor, so the test closes it itself.
    EXPECT_EQ(::close(released), 0);
}

// A bare name lies in ".", and repeated slashes count as one, so "a//b" gives "a". A trailing
// slash ends the folder part: "/a/b/" gives "/a/b", not "/a".
TEST(FolderOfTest, GivesTheFolderThatHoldsAPath) {
    const struct {
        std::string_view path;
        std::string_view folder;
    } cases[] = {
        {"/x", "/"},   {"/a/b", "/a"}, {"a/b", "a"},      {"x", "."},
        {"a//b", "a"}, {"//x", "/"},   {"/a/b/", "/a/b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(files::folderOf(c.path), c.folder);
    }
}

TEST_F(FileSystemTest, ReadFileReturnsEveryByte) {
    std::string big(200000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) {
        // 7 shares no factor with 256, so each run of 256 bytes holds every byte value once, NUL
        // and newline included. Index 37 gives 259, stored as 3.
        big[i] = static_cast<char>(i * 7);
    }
    replaceFile(file("big"), big);
    EXPECT_EQ(files::readFile(file("big")), big);
}

}  // namespace
}  // namespace bravik::platform
