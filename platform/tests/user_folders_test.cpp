// user_folders_test.cpp - XDG base folders, user-dirs.dirs entries and the runtime folder.
#include "platform/user_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "common/faults.h"
#include "testsupport/temp_home.h"

namespace bravik {

using testsupport::ScopedEnvironment;
using testsupport::TempHome;

// Checks the folder functions by exact path strings, with the environment and a temporary home as
// their input. Most tests build a TempHome first, derive the expected paths from it with file(),
// and then override single variables through ScopedEnvironment objects that live for one block or
// one table row. Lookups come before creation here, so a call without Create::IfMissing is shown
// to leave the disk alone. The runtime folder differs: asking for it makes it, and its refusals
// are checked by both fault code and full text.
TEST(UserFoldersTest, BaseFoldersFollowXdgVariables) {
    const TempHome home;
    const struct {
        const char* name;
        std::optional<std::string> value;
        std::string expected;
    } kCases[] = {
        {"set", home.file("data"), home.file("data")},
        {"unset", std::nullopt, home.file(".local/share")},
        {"empty", "", home.file(".local/share")},
        {"relative is ignored", "relative/data", home.file(".local/share")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const ScopedEnvironment data("XDG_DATA_HOME", c.value);
        EXPECT_EQ(platform::applicationDataFolder(), c.expected);
    }
    {
        const ScopedEnvironment config("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(platform::configFolder(), home.file(".config"));
    }
    // The calls so far used the default Create::No, so the folder must still be absent. This has
    // to stay ahead of the IfMissing call, which makes it.
    EXPECT_FALSE(std::filesystem::exists(home.file(".local/share")));
    EXPECT_EQ(platform::applicationDataFolder(platform::Create::IfMissing),
              home.file(".local/share"));
    EXPECT_TRUE(std::filesystem::is_directory(home.file(".local/share")));
}

TEST(UserFoldersTest, UserDirectoriesFromUserDirsFile) {
    const TempHome home;
    // The rows carry two layers of escaping: the C++ literal for the escaped row puts \"b\" \\c
    // into the file, which must read back as "b" \c. A row that sets only one entry also checks
    // the other one's fallback, ~/Documents for documents and an empty string for templates.
    const struct {
        const char* name;
        const char* file;  // user-dirs.dirs, or nullptr for none
        std::string documents;
        std::string templates;
    } kCases[] = {
        {"no file", nullptr, home.file("Documents"), ""},
        {"as xdg-user-dirs writes it",
         "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n",
         home.file("Dokumente"), home.file("Vorlagen")},
        {"templates switched off", "XDG_TEMPLATES_DIR=\"$HOME/\"\n", home.file("Documents"), ""},
        {"templates switched off without slash", "XDG_TEMPLATES_DIR=\"$HOME\"\n",
         home.file("Documents"), ""},
        {"absolute paths, trailing slash dropped",
         "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\nXDG_TEMPLATES_DIR=\"/srv/tpl\"\n", "/srv/docs",
         "/srv/tpl"},
        {"blanks around =, text after the quote",
         "  XDG_DOCUMENTS_DIR = \"$HOME/My Docs\"  # moved\n", home.file("My Docs"), ""},
        {"escaped quote and backslash", "XDG_DOCUMENTS_DIR=\"$HOME/a \\\"b\\\" \\\\c\"\n",
         home.file("a \"b\" \\c"), ""},
        {"a later entry wins",
         "XDG_DOCUMENTS_DIR=\"$HOME/First\"\nXDG_DOCUMENTS_DIR=\"$HOME/Second\"\n",
         home.file("Second"), ""},
        {"relative path and $HOMEX are not a form of the file",
         "XDG_DOCUMENTS_DIR=\"Docs\"\nXDG_TEMPLATES_DIR=\"$HOMEX/t\"\n", home.file("Documents"),
         ""},
        {"unquoted value is not a form of the file", "XDG_DOCUMENTS_DIR=/srv/docs\n",
         home.file("Documents"), ""},
        {"another entry with the same prefix",
         "XDG_DOCUMENTS_DIRX=\"/srv/x\"\nXDG_DOCUMENTS=\"/srv/y\"\n", home.file("Documents"), ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // All rows share one home, so the file of the row before has to go, or a row with nullptr
        // would read it. Removing a file that does not exist is no error.
        std::filesystem::remove(home.file(".config/user-dirs.dirs"));
        if (c.file) {
            home.write(".config/user-dirs.dirs", c.file);
        }
        EXPECT_EQ(platform::documentsFolder(), c.documents);
        EXPECT_EQ(platform::templatesFolder(), c.templates);
    }
}

TEST(UserFoldersTest, UserDirsFileFollowsXdgConfigHome) {
    const TempHome home;
    home.write("elsewhere/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\n");
    const ScopedEnvironment config("XDG_CONFIG_HOME", home.file("elsewhere"));
    EXPECT_EQ(platform::documentsFolder(), home.file("Elsewhere"));
}

TEST(UserFoldersTest, TemporaryFolder) {
    const struct {
        const char* name;
        std::optional<std::string> value;
        const char* expected;
    } kCases[] = {
        {"set", "/var/tmp/", "/var/tmp"},
        {"unset", std::nullopt, "/tmp"},
        {"relative is ignored", "tmp", "/tmp"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const ScopedEnvironment tmp("TMPDIR", c.value);
        EXPECT_EQ(platform::temporaryFolder(), c.expected);
    }
}

TEST(UserFoldersTest, RuntimeFolderIsCreatedPrivate) {
    const TempHome home;
    const std::string expected = home.file("run/bravik");
    EXPECT_EQ(platform::runtimeFolder(), expected);
    struct stat status {};
    // An assertion, since the checks below would otherwise judge a zeroed status.
    ASSERT_EQ(stat(expected.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // The mask drops the file type bits, leaving the permissions: owner everything, group and
    // others nothing.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // Asking again finds it.
    EXPECT_EQ(platform::runtimeFolder(), expected);
}

TEST(UserFoldersTest, RuntimeFolderThatIsNotPrivateIsRefusedNamingItAndWhy) {
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* reason;
    } kCases[] = {
        {"others can enter it",
         [](const std::string& path) {
             ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
             // The umask can take bits away from the mode given to mkdir but not from chmod, so
             // the folder is 0755 whatever the umask.
             ASSERT_EQ(chmod(path.c_str(), 0755), 0);
         },
         "can be entered by other users"},
        {"a file", [](const std::string& path) { std::ofstream(path) << "x"; }, "is not a folder"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh home for each row, because the row before left something at the same path.
        const TempHome home;
        const std::string folder = home.file("run/bravik");
        c.make(folder);
        try {
            platform::runtimeFolder();
            // Not FAIL, which would return from the test and skip the remaining rows.
            ADD_FAILURE() << "the folder was taken";
        } catch (const faults::W32Fault& fault) {
            // Both rows expect EACCES, even the one where a plain file is in the way; only the
            // reason in the text tells them apart.
            EXPECT_EQ(fault.code(), faults::codeFromSystemError(EACCES));
            EXPECT_EQ(faults::faultText(fault), "the runtime folder " + folder + " " + c.reason +
                                                    "; it must be a folder of this user's alone "
                                                    "(mode 0700)");
        }
    }
}

TEST(UserFoldersTest, RuntimeFolderThatCannotBeMadeIsNamed) {
    const TempHome home;
    // The runtime base is a file, so no folder can be made in it.
    std::ofstream(home.file("run-file")) << "x";
    // Declared after home, so it is destroyed first and the variable is put back while the home
    // still exists.
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", home.file("run-file"));
    try {
        platform::runtimeFolder();
        FAIL() << "a folder was made inside a file";
    } catch (const faults::W32Fault& fault) {
        // Making a folder below a plain file fails with ENOTDIR, and that error must arrive
        // unchanged, not as the EACCES of a refused folder.
        EXPECT_EQ(fault.code(), faults::codeFromSystemError(ENOTDIR));
        EXPECT_EQ(faults::faultText(fault), "cannot make the runtime folder " +
                                                home.file("run-file") + "/bravik: Not a directory");
    }
}

}  // namespace bravik
