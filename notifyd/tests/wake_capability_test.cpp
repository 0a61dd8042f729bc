// wake_capability_test.cpp - the service with cap_wake_alarm on its program, run by an ordinary
// user, as the package installs it: its timer can wake the machine, and the programs it starts
// hold no capability at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/local_date_time.h"
#include "platform/notification_client.h"
#include "platform/wall_clock.h"
#include "testsupport/eventually.h"
#include "testsupport/temp_home.h"

extern char** environ;

namespace bravik {
namespace {

using namespace std::chrono_literals;

constexpr int kWakeAlarmBit = 35;  // CAP_WAKE_ALARM

std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The capability sets of a /proc/PID/status text, by name ("CapEff"...).
std::map<std::string, std::uint64_t> capabilitySets(const std::string& status) {
    std::map<std::string, std::uint64_t> sets;
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(':');
        if (line.starts_with("Cap") && colon != std::string::npos) {
            sets[line.substr(0, colon)] = std::stoull(line.substr(colon + 1), nullptr, 16);
        }
    }
    return sets;
}

// Runs command as the user nobody without any capability of its own, in the test's environment,
// its standard output and error appended to log.
pid_t startAsNobody(const std::vector<std::string>& command, const std::string& log) {
    std::vector<std::string> words = {"/usr/bin/setpriv", "--reuid=nobody",  "--regid=nogroup",
                                      "--clear-groups",   "--inh-caps=-all", "--"};
    words.insert(words.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TEST(WakeCapabilityTest, TheServiceCanWakeTheMachineAndWhatItStartsHoldsNoCapability) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "setting a file capability and changing the user need root";
    }
    testsupport::TempHome home;
    // A copy of the service with the capability, as the package's postinst sets it.
    const std::string service = home.file("bin/bravik-notifyd");
    std::filesystem::create_directories(home.file("bin"));
    std::filesystem::copy_file(NOTIFYD_PATH, service);
    // A program that keeps its own capability sets where the test finds them.
    const std::string childStatus = home.file("child-status");
    const std::string script = "cat /proc/$$/status > '" + childStatus + ".part' && mv '" +
                               childStatus + ".part' '" + childStatus + "'";
    platform::NotificationClient().addTime(
        platform::localDateTimeOf(std::time(nullptr) + 3), "/bin/sh",
        platform::joinCommandLine(std::vector<std::string>{"-c", script}));
    // Everything of the home is the user's, as it would be.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
        ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
    }
    ASSERT_EQ(chown(home.path().c_str(), 65534, 65534), 0);

    struct statvfs fileSystem {};
    if (statvfs(service.c_str(), &fileSystem) == 0 && (fileSystem.f_flag & ST_NOSUID) != 0) {
        GTEST_SKIP() << "the temporary folder is mounted nosuid, which ignores file capabilities";
    }
    // After the chown, which clears a file's capabilities.
    const std::string setcap = "/sbin/setcap cap_wake_alarm+ep '" + service + "' 2>&1";
    if (std::system(setcap.c_str()) != 0) {
        GTEST_SKIP() << "setcap cap_wake_alarm+ep fails here (libcap2-bin, or a file system "
                        "without extended attributes)";
    }
    const std::string log = home.file("notifyd.log");
    const pid_t pid = startAsNobody({service, "--foreground"}, log);
    ASSERT_GT(pid, 0);
    const bool started = testsupport::eventually(
        [&] { return std::filesystem::exists(childStatus) || waitpid(pid, nullptr, WNOHANG); },
        20s);
    const auto serviceSets = capabilitySets(contents("/proc/" + std::to_string(pid) + "/status"));
    const std::string statusLog = home.file("status.log");
    const pid_t status = startAsNobody({BRAVIKCTL_PATH, "notify", "status"}, statusLog);
    int statusExit = -1;
    waitpid(status, &statusExit, 0);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);

    ASSERT_TRUE(started && std::filesystem::exists(childStatus)) << contents(log);
    const auto serviceCaps = serviceSets.find("CapEff");
    ASSERT_NE(serviceCaps, serviceSets.end());
    EXPECT_TRUE((serviceCaps->second >> kWakeAlarmBit) & 1)
        << "the service's effective set: " << std::hex << serviceCaps->second;
    EXPECT_NE(contents(log).find("its timer can wake the machine from suspend"), std::string::npos)
        << contents(log);
    // The shell the service started, as the user.
    EXPECT_NE(contents(childStatus).find("Name:\tsh\n"), std::string::npos)
        << contents(childStatus);
    EXPECT_NE(contents(childStatus).find("Uid:\t65534\t"), std::string::npos);
    const auto childSets = capabilitySets(contents(childStatus));
    for (const char* set : {"CapInh", "CapPrm", "CapEff", "CapAmb"}) {
        SCOPED_TRACE(set);
        ASSERT_TRUE(childSets.contains(set)) << contents(childStatus);
        EXPECT_EQ(childSets.at(set), 0u);
    }
    EXPECT_TRUE(WIFEXITED(statusExit) && WEXITSTATUS(statusExit) == 0) << contents(statusLog);
    EXPECT_NE(contents(statusLog).find("its timer can wake the machine from suspend\n"),
              std::string::npos)
        << contents(statusLog);
}

}  // namespace
}  // namespace bravik
