// read_only_folder_test.cpp - the reading commands of bravikctl on stores whose folders cannot
// be written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/error_log.h"
#include "platform/notification_client.h"
#include "platform/settings_store.h"
#include "testsupport/program_run.h"
#include "testsupport/temp_home.h"

namespace bravik {

// The order matters: the value, the notification and the log entry are stored while the folders
// can still be written, then the folders are locked and the program reads them back.
TEST(ReadOnlyFolderTest, ReadingCommandsWork) {
    testsupport::TempHome home;
    platform::SettingsStore::openDefault().write(settings::Hive::LocalMachine, "Software\\Test",
                                                 "Kept", settings::Value::dword(7));
    platform::NotificationClient().addTime({2030, 1, 2, 8, 0, 0}, "/bin/true", "kept");
    platform::ErrorLog::open(platform::ErrorLog::defaultPath()).append(0, 0, "kept entry");

    // Root writes any folder whatever its mode, so as root the commands run as nobody.
    std::vector<std::string> prefix;
    if (geteuid() == 0) {
        // As root the program started is setpriv, which drops user, group and supplementary groups
        // before running the last word here, bravikctl.
        prefix = {"--reuid=65534", "--regid=65534", "--clear-groups", BRAVIKCTL_PATH};
    }
    const std::string program = prefix.empty() ? BRAVIKCTL_PATH : "/usr/bin/setpriv";
    // The execute bits let another user pass through the home to a known path.
    std::filesystem::permissions(home.path(), std::filesystem::perms::owner_all |
                                                  std::filesystem::perms::group_exec |
                                                  std::filesystem::perms::others_exec);
    const std::vector<std::string> folders = {
        ".config",      ".config/bravik",     ".local", ".local/share", ".local/share/bravik",
        ".local/state", ".local/state/bravik"};
    // Mode 0555 leaves reading and traversing but no writing, so an unprivileged process can
    // create no file there, not even one beside a database.
    for (const auto& folder : folders) {
        ASSERT_EQ(chmod(home.file(folder).c_str(), 0555), 0) << folder;
    }
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), prefix.begin(), prefix.end());
        return testsupport::runProgram(program, args, home.file("tmp"));
    };
    // The home itself keeps its owner's write permission, so tmp can still be made. The umask
    // limits the mode it gets at creation, hence the explicit chmod.
    std::filesystem::create_directories(home.file("tmp"));
    chmod(home.file("tmp").c_str(), 0777);

    const auto reg = run({"reg", "get", "HKLM\\Software\\Test", "Kept"});
    EXPECT_EQ(reg.exitCode, 0) << reg.err;
    EXPECT_EQ(reg.out, "dword 0x00000007\n");
    const auto notify = run({"notify", "list"});
    EXPECT_EQ(notify.exitCode, 0) << notify.err;
    EXPECT_NE(notify.out.find("kept"), std::string::npos) << notify.out;
    const auto log = run({"log"});
    EXPECT_EQ(log.exitCode, 0) << log.err;
    EXPECT_NE(log.out.find("kept entry"), std::string::npos) << log.out;
    // A change is refused with the store's error, and nothing is lost.
    const auto set = run({"reg", "set", "HKLM\\Software\\Test", "Other", "dword", "1"});
    EXPECT_NE(set.exitCode, 0);
    EXPECT_NE(set.err.find("readonly"), std::string::npos) << set.err;

    // Removing a file needs write permission on its folder, so the folders are opened again. The
    // command checks use EXPECT, so a failed one still gets here.
    for (const auto& folder : folders) {
        chmod(home.file(folder).c_str(), 0755);
    }
}

}  // namespace bravik
