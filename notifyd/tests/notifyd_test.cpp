// notifyd_test.cpp - bravik-notifyd as a real process in a fresh home: time entries, catching up,
// clock and time-zone changes, crashes, many entries, and racing starts.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "notifyd/tests/service_process.h"
#include "platform/instance_lock.h"
#include "platform/local_date_time.h"
#include "platform/notification_client.h"
#include "platform/notification_socket.h"
#include "platform/service_control.h"
#include "platform/settings_store.h"
#include "platform/sqlite_database.h"
#include "platform/tests/child_processes.h"
#include "platform/user_folders.h"
#include "platform/wall_clock.h"
#include "testsupport/eventually.h"
#include "testsupport/fault_code.h"
#include "testsupport/program_run.h"
#include "testsupport/scheduled_time.h"
#include "testsupport/temp_home.h"

extern char** environ;

namespace bravik {

using namespace std::chrono_literals;
using platform::LocalDateTime;
using platform::NotificationClient;

namespace {

// Long enough for a loaded machine, short enough that a failing test ends soon.
constexpr auto kPatience = 8s;

std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds patience = kPatience) {
    return testsupport::eventually(condition, patience);
}

LocalDateTime localIn(std::chrono::seconds offset) {
    return platform::localDateTimeOf(std::time(nullptr) + offset.count());
}

// The processes of the notification service that use this test's runtime folder.
int servicesOf(const std::string& runtimeDir) {
    int count = 0;
    DIR* proc = opendir("/proc");
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        const std::string folder = std::string("/proc/") + entry->d_name;
        char exe[4096];
        const ssize_t length = readlink((folder + "/exe").c_str(), exe, sizeof exe - 1);
        if (length <= 0 || std::string(exe, static_cast<std::size_t>(length)) != NOTIFYD_PATH) {
            continue;
        }
        const std::string environment = contents(folder + "/environ");
        if (environment.find("XDG_RUNTIME_DIR=" + runtimeDir + '\0') != std::string::npos) {
            ++count;
        }
    }
    if (proc) {
        closedir(proc);
    }
    return count;
}

// A folder in memory (/dev/shm) when the machine has one, else in the temporary folder; removed
// with everything in it at the end.
class MemoryFolder {
public:
    MemoryFolder() {
        std::string pattern = (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm")
                                                             : platform::temporaryFolder()) +
                              "/bravik-test-XXXXXX";
        if (mkdtemp(pattern.data())) {
            m_path = pattern;
        }
    }
    ~MemoryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    MemoryFolder(const MemoryFolder&) = delete;
    MemoryFolder& operator=(const MemoryFolder&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

class NotifydTest : public testing::Test {
protected:
    NotifydTest()
        : m_record("BRAVIK_RECORD_FILE", m_home.file("record")),
          m_localtime("BRAVIK_LOCALTIME_PATH", m_home.file("zone/localtime")),
          m_program("BRAVIK_NOTIFYD", NOTIFYD_PATH),
          m_scheduler("BRAVIK_SCHEDULER", BRAVIKM_PATH) {
        m_home.write("zone/localtime", "zone one");
    }

    ~NotifydTest() override {
        if (m_service > 0) {
            stopService(SIGTERM);
        }
        // A service started detached is not a child; its pid file names it.
        const std::string pid = contents(m_home.file("run/bravik/notifyd.pid"));
        if (!pid.empty() && platform::isNotificationServiceListening()) {
            kill(std::stoi(pid), SIGTERM);
            eventually([] { return !platform::isNotificationServiceListening(); });
        }
    }

    // Starts the service in the foreground, its messages going to a log file.
    void startService() {
        ASSERT_LE(m_service, 0) << "already running";
        const std::size_t startsBefore = countOf(serviceLog(), kStartedLine);
        m_service = notifyd::startServiceProcess(m_home.file("notifyd.log"), environ);
        ASSERT_GT(m_service, 0);
        ASSERT_TRUE(eventually([] { return platform::isNotificationServiceListening(); }))
            << serviceLog();
        // The socket listens a moment before the service watches the time-zone file; the
        // service logs its start once everything is in place.
        ASSERT_TRUE(eventually([&] { return countOf(serviceLog(), kStartedLine) > startsBefore; }))
            << serviceLog();
    }

    static constexpr std::string_view kStartedLine = " started; ";

    static std::size_t countOf(const std::string& text, std::string_view part) {
        std::size_t count = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++count;
        }
        return count;
    }

    // Ends the service with the signal and reaps it.
    void stopService(int signal) {
        kill(m_service, signal);
        int status = 0;
        waitpid(m_service, &status, 0);
        m_service = 0;
    }

    std::string serviceLog() const { return contents(m_home.file("notifyd.log")); }
    // The lines the recorder wrote: each start's arguments, tab-separated.
    std::vector<std::string> recorded() const { return linesOf(contents(m_home.file("record"))); }

    bool recordedCount(std::size_t count, std::chrono::milliseconds patience = kPatience) const {
        return eventually([&] { return recorded().size() >= count; }, patience);
    }

    std::vector<std::string> listedCommandLines(NotificationClient& client) const {
        std::vector<std::string> lines;
        for (const auto& entry : client.list()) {
            lines.push_back(entry.commandLine);
        }
        return lines;
    }

    testsupport::TempHome m_home;
    testsupport::ScopedEnvironment m_record;
    testsupport::ScopedEnvironment m_localtime;
    testsupport::ScopedEnvironment m_program;
    testsupport::ScopedEnvironment m_scheduler;
    pid_t m_service = 0;
};

// The scheduler's wake-up chain through the real service and real passes: a task that runs
// every minute, and the wake-up for this minute registered as a pass registers it.
class WakeUpChainTest : public NotifydTest {
protected:
    std::string tasksFolder() const { return m_home.file(".local/share/Bravik Tasks"); }
    std::string settingsPath() const { return m_home.file(".config/bravik/registry.db"); }
    std::string storePath() const { return m_home.file(".local/share/bravik/notifications.db"); }

    // No service, no stores, no record and no log: each case of a table starts on a fresh
    // device.
    void startAfresh() {
        if (m_service > 0) {
            stopService(SIGTERM);
        }
        for (const char* left : {".local", ".config", "record", "notifyd.log"}) {
            std::filesystem::remove_all(m_home.file(left));
        }
    }

    // The every-minute task, "Scheduled time" at this minute, and its wake-up; the handle.
    std::int64_t registerThisMinute() {
        m_home.write(".local/share/Bravik Tasks/Tick.task", "<task appname=\"" RECORDER_PATH
                                                            "\" cmd=\"tick\"><schedules><schedule/>"
                                                            "</schedules></task>\n");
        LocalDateTime minute = localIn(0s);
        minute.second = 0;
        testsupport::storeScheduledTime(minute);
        return NotificationClient().addTime(minute, BRAVIKM_PATH, "",
                                            platform::AfterFiring::RetryUntilCleared);
    }

    std::size_t ticks() const {
        const auto lines = recorded();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), "tick"));
    }

    // A pass's wake-up for a later minute and its clock-change entry, and nothing else: the
    // wake-up for this minute is gone.
    bool chainIsRegistered() const {
        const auto entries = NotificationClient().list();
        const auto now = localIn(0s);
        return entries.size() == 2 && entries[0].program == BRAVIKM_PATH &&
               entries[0].start > now && entries[1].event == platform::kClockChangedEvent;
    }

    std::string describeEntries() const {
        std::string text;
        for (const auto& entry : NotificationClient().list()) {
            text += std::to_string(entry.handle) + " " + entry.program + " attempts " +
                    std::to_string(entry.attempts) + "\n";
        }
        return text;
    }

    // The process the service started for the entry, from its log.
    pid_t processOf(std::int64_t handle) const {
        const std::string log = serviceLog();
        const std::string started = "started entry " + std::to_string(handle) + " (";
        const auto at = log.rfind(started);
        const auto process = log.find(" as process ", at);
        return at == std::string::npos || process == std::string::npos
                   ? 0
                   : std::stoi(log.substr(process + 12));
    }
};

}  // namespace

TEST_F(NotifydTest, FiresATimeEntryOnceAtItsTimeAndRemovesIt) {
    startService();
    NotificationClient client;
    const auto later = client.addTime(localIn(1h), RECORDER_PATH, "later");
    const auto soon = localIn(2s);
    client.addTime(soon, RECORDER_PATH, "-t \"7:30 AM\" \"/home/u/My Alarm.task\" \"\"");

    ASSERT_TRUE(recordedCount(1)) << serviceLog();
    // The program fired at its time, not before: the record exists only from then on.
    EXPECT_GE(platform::localDateTimeOf(std::time(nullptr)), soon);
    EXPECT_EQ(recorded(), std::vector<std::string>{"-t\t7:30 AM\t/home/u/My Alarm.task\t"});
    // The entry goes after its program has started, so the program may record before that.
    ASSERT_TRUE(eventually([&] { return client.list().size() == 1; })) << serviceLog();
    EXPECT_EQ(client.list()[0].handle, later);

    // Not again: not by itself, and not when the entries are read again.
    client.addEvent(platform::kClockChangedEvent, "/nonexistent/program", "");
    EXPECT_FALSE(recordedCount(2, 1500ms));
    EXPECT_EQ(recorded().size(), 1u);
}

// Under a systemd user manager the display and session-bus variables of a started program are
// the manager's at that start, whatever the service's own were (it may have started before any
// login); a variable the manager lacks is not passed on.
TEST_F(NotifydTest, ProgramsReachTheDisplayThatTheUserManagerHoldsAtTheirStart) {
    const std::string managerEnvironment = m_home.file("manager-environment");
    const std::string seen = m_home.file("seen");
    m_home.write("systemctl",
                 "#!/bin/sh\n"
                 "[ \"$*\" = \"--user show-environment\" ] && exec cat '" +
                     managerEnvironment + "'\nexit 1\n");
    m_home.write("show-display",
                 "#!/bin/sh\n"
                 "echo \"${DISPLAY-none} ${WAYLAND_DISPLAY-none} "
                 "${DBUS_SESSION_BUS_ADDRESS-none} ${XDG_SESSION_TYPE-none}\""
                 " >> '" +
                     seen + "'\n");
    for (const char* script : {"systemctl", "show-display"}) {
        std::filesystem::permissions(m_home.file(script), std::filesystem::perms::owner_all);
    }
    const testsupport::ScopedEnvironment manager("MANAGERPID", "1");
    const testsupport::ScopedEnvironment systemctl("BRAVIK_SYSTEMCTL", m_home.file("systemctl"));
    const testsupport::ScopedEnvironment display("DISPLAY", ":7");
    const testsupport::ScopedEnvironment wayland("WAYLAND_DISPLAY", "wayland-7");
    const testsupport::ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/service");
    startService();

    const struct {
        const char* manager;
        const char* seen;
    } kStarts[] = {
        {"HOME=/x\nDISPLAY=:42\nXDG_SESSION_TYPE=x11\nDBUS_SESSION_BUS_ADDRESS=unix:path=/42\n",
         ":42 none unix:path=/42 x11"},
        // The user logged in again, now to a Wayland session.
        {"WAYLAND_DISPLAY=wayland-1\nXDG_SESSION_TYPE=wayland\nDISPLAY=:1\n",
         ":1 wayland-1 none wayland"},
    };
    NotificationClient client;
    std::vector<std::string> expected;
    for (const auto& start : kStarts) {
        m_home.write("manager-environment", start.manager);
        client.addTime(localIn(1s), m_home.file("show-display"), "");
        expected.push_back(start.seen);
        ASSERT_TRUE(eventually([&] { return linesOf(contents(seen)).size() == expected.size(); }))
            << serviceLog();
    }
    EXPECT_EQ(linesOf(contents(seen)), expected);
}

TEST_F(NotifydTest, SaysAtStartWhetherItCanWakeTheMachineButNotThatItWokeIt) {
    startService();
    NotificationClient client;
    client.addTime(localIn(1s), RECORDER_PATH, "soon");
    ASSERT_TRUE(recordedCount(1)) << serviceLog();

    const std::string log = serviceLog();
    EXPECT_TRUE(log.find("its timer can wake the machine from suspend") != std::string::npos ||
                log.find("its timer cannot wake the machine from suspend") != std::string::npos)
        << log;
    // Nothing was suspended while the service ran.
    EXPECT_EQ(log.find("waking from suspend"), std::string::npos) << log;
}

TEST_F(NotifydTest, CatchesUpWhatCameDueWhileItWasDown) {
    NotificationClient client;
    client.addTime({2024, 3, 2, 7, 30, 0}, RECORDER_PATH, "second");
    client.addTime({2009, 3, 2, 7, 30, 0}, RECORDER_PATH, "first");
    client.addTime(localIn(-1s), RECORDER_PATH, "third");
    const auto future = client.addTime(localIn(1h), RECORDER_PATH, "future");
    const auto event = client.addEvent(platform::kClockChangedEvent, RECORDER_PATH, "event");

    startService();
    ASSERT_TRUE(recordedCount(3)) << serviceLog();
    std::vector<std::string> lines = recorded();
    std::sort(lines.begin(), lines.end());  // started together, they may finish in any order
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "third"}));
    // Each entry goes once its program has started, so maybe after the program recorded.
    const auto handles = [&] {
        std::vector<std::int64_t> listed;
        for (const auto& entry : client.list()) {
            listed.push_back(entry.handle);
        }
        return listed;
    };
    EXPECT_TRUE(eventually([&] {
        return handles() == std::vector<std::int64_t>{future, event};
    })) << serviceLog();
}

TEST_F(WakeUpChainTest, ADamagedStoreIsMadeAnewAndThePassesRegisterTheirWakeUpsAgain) {
    const std::string garbage(8192, '\x5a');
    const struct {
        const char* damage;
        bool whileRunning;
        std::string content;
    } kCases[] = {
        {"zero-filled while the service was down", false, std::string(8192, '\0')},
        {"garbled while the service was down", false, garbage},
        {"garbled while it runs", true, garbage},
        {"truncated while it runs", true, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.damage);
        startAfresh();
        registerThisMinute();
        const int minute = NotificationClient().list().at(0).start.minute;
        startService();
        // The pass this wake-up started is done: the chain is registered.
        ASSERT_TRUE(eventually([&] { return ticks() == 1; })) << serviceLog();
        ASSERT_TRUE(eventually([&] { return NotificationClient().list().size() == 2; }));

        if (!c.whileRunning) {
            stopService(SIGTERM);
        }
        std::filesystem::remove(storePath() + "-wal");
        std::filesystem::remove(storePath() + "-shm");
        m_home.write(".local/share/bravik/notifications.db", c.content);
        if (c.whileRunning) {
            // The next thing the service does finds the damage.
            ASSERT_TRUE(platform::sendToNotificationService(platform::kEntriesChangedMessage));
        } else {
            startService();
        }
        // The service finds the damage itself (nothing else opens the store meanwhile) and
        // starts a pass, which registers the wake-up for the next minute anew, and runs nothing
        // again: this minute was covered.
        ASSERT_TRUE(eventually([&] { return countOf(serviceLog(), "started the scheduler") == 1; }))
            << serviceLog();
        ASSERT_TRUE(eventually([&] { return chainIsRegistered(); })) << serviceLog();
        // One more when the next minute has come meanwhile.
        const bool sameMinute = localIn(0s).minute == minute;
        EXPECT_EQ(ticks(), sameMinute ? 1u : 2u);
    }
}

TEST_F(NotifydTest, StartsAnEntryKeptUntilClearedAgainAndSaysHowItsLastStartEnded) {
    NotificationClient client;
    const auto kept = client.addTime(localIn(-1s), RECORDER_PATH, "attempt",
                                     platform::AfterFiring::RetryUntilCleared);
    startService();
    ASSERT_TRUE(recordedCount(1)) << serviceLog();
    // The recorder does not clear its entry: 5 s later it is started again.
    ASSERT_TRUE(recordedCount(2, 10s)) << serviceLog();
    const std::string log = serviceLog();
    EXPECT_NE(log.find("entry " + std::to_string(kept) +
                       " (" RECORDER_PATH
                       " attempt) was not cleared by its program after 1 start (process "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" exited with status 0); starting it again"), std::string::npos) << log;
    // The second start is recorded once the program has started, so maybe after it recorded.
    EXPECT_TRUE(eventually([&] {
        const auto entries = client.list();
        return entries.size() == 1 && entries[0].attempts == 2;
    })) << serviceLog();
}

TEST_F(WakeUpChainTest, APassThatFailsIsStartedAgainUntilTheChainGoesOn) {
    std::optional<platform::SqliteDatabase> holder;
    std::optional<platform::Transaction> writing;
    // Holds the settings store's write lock: the pass starts the due task and then waits.
    const auto holdTheSettingsStore = [&] {
        holder.emplace(settingsPath(), platform::Schema{});
        writing.emplace(*holder, platform::TransactionKind::Write);
    };
    const auto releaseTheSettingsStore = [&] {
        writing.reset();
        holder.reset();
    };
    const auto stopThePass = [&](int signal) {
        return [&, signal](std::int64_t wakeUp) {
            ASSERT_TRUE(eventually([&] { return ticks() == 1 && processOf(wakeUp) > 0; }))
                << serviceLog();
            kill(processOf(wakeUp), signal);
        };
    };
    const auto away = m_home.file("away");
    const struct {
        const char* cause;
        std::function<void()> cause_;
        std::function<void(std::int64_t)> duringThePass;
        std::function<void()> remedy;
        // Starts of the task before the cause is gone: a pass stopped after its start had no
        // time to record it, and its next attempt starts it again.
        std::size_t ticksBefore;
    } kCases[] = {
        {"the tasks folder is missing",
         [&] { std::filesystem::rename(tasksFolder(), away); },
         {},
         [&] { std::filesystem::rename(away, tasksFolder()); },
         0},
        {"the tasks folder is a file",
         [&] {
             std::filesystem::rename(tasksFolder(), away);
             m_home.write(".local/share/Bravik Tasks", "");
         },
         {},
         [&] {
             std::filesystem::remove(tasksFolder());
             std::filesystem::rename(away, tasksFolder());
         },
         0},
        {"the settings store cannot be opened (a folder in its place)",
         [&] {
             std::filesystem::remove(settingsPath());
             std::filesystem::create_directories(settingsPath());
         },
         {},
         [&] { std::filesystem::remove_all(settingsPath()); },
         0},
        {"the pass is killed after it started the task", holdTheSettingsStore, stopThePass(SIGKILL),
         releaseTheSettingsStore, 1},
        {"the pass is stopped (SIGTERM), and the service restarted", holdTheSettingsStore,
         [&](std::int64_t wakeUp) {
             stopThePass(SIGTERM)(wakeUp);
             stopService(SIGTERM);
             startService();
         },
         releaseTheSettingsStore, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.cause);
        startAfresh();
        const std::int64_t wakeUp = registerThisMinute();
        c.cause_();
        startService();
        if (c.duringThePass) {
            c.duringThePass(wakeUp);
        }
        // The pass has ended without registering: its wake-up is still there.
        ASSERT_TRUE(eventually(
            [&] {
                const auto entries = NotificationClient().list();
                return !entries.empty() && entries[0].handle == wakeUp && entries[0].attempts >= 1;
            },
            15s))
            << serviceLog() << describeEntries() << "wake-up " << wakeUp;
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(ticks(), c.ticksBefore);

        c.remedy();
        const auto remedied = std::chrono::steady_clock::now();
        ASSERT_TRUE(eventually([&] { return ticks() > c.ticksBefore; }, 15s)) << serviceLog();
        const auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - remedied).count();
        std::printf("[ chain    ] %s: the task started %.1f s after the cause was gone\n", c.cause,
                    seconds);
        ASSERT_TRUE(eventually([&] { return chainIsRegistered(); })) << serviceLog();
    }
}

TEST_F(WakeUpChainTest, AStoreReplacedByAFolderIsLoggedOncePerRetryAndTheChainResumes) {
    startService();
    registerThisMinute();
    ASSERT_TRUE(eventually([&] { return ticks() == 1 && chainIsRegistered(); })) << serviceLog();

    std::filesystem::rename(storePath(), m_home.file("store-away"));
    std::filesystem::remove(storePath() + "-wal");
    std::filesystem::remove(storePath() + "-shm");
    std::filesystem::create_directories(storePath());
    const std::size_t linesBefore = linesOf(serviceLog()).size();
    ASSERT_TRUE(platform::sendToNotificationService(platform::kEntriesChangedMessage));
    std::this_thread::sleep_for(4s);
    // One failure, then nothing until the retry 5 s later: no loop on the timer.
    EXPECT_LE(linesOf(serviceLog()).size() - linesBefore, 2u) << serviceLog();

    // At its next attempt the service makes a new store and has a pass register the chain.
    std::filesystem::remove_all(storePath());
    ASSERT_TRUE(
        eventually([&] { return countOf(serviceLog(), "started the scheduler") == 1; }, 15s))
        << serviceLog();
    ASSERT_TRUE(eventually([&] { return chainIsRegistered(); })) << serviceLog();
}

TEST_F(NotifydTest, ReadsTheZoneAgainFromTheFileThatTzNames) {
    const std::string zones = "/usr/share/zoneinfo";
    if (access((zones + "/Etc/GMT-3").c_str(), R_OK) != 0) {
        GTEST_SKIP() << "no time-zone database in " << zones;
    }
    // TZ names the zone file, as TZ=:/etc/localtime does; the service watches that file.
    const std::string zoneFile = m_home.file("zone/tz");
    std::filesystem::copy_file(zones + "/Etc/UTC", zoneFile);
    const testsupport::ScopedEnvironment tz("TZ", ":" + zoneFile);
    const testsupport::ScopedEnvironment watched("BRAVIK_LOCALTIME_PATH", std::nullopt);
    startService();
    // Three hours and a little from now in UTC: a little from now three hours east of it.
    std::time_t soon = std::time(nullptr) + 3 * 3600 + 3;
    std::tm fields{};
    gmtime_r(&soon, &fields);
    NotificationClient().addTime({fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
                                  fields.tm_hour, fields.tm_min, fields.tm_sec},
                                 RECORDER_PATH, "east");

    std::filesystem::copy_file(zones + "/Etc/GMT-3", zoneFile + ".new");
    std::filesystem::rename(zoneFile + ".new", zoneFile);
    ASSERT_TRUE(recordedCount(1)) << serviceLog();
    EXPECT_EQ(recorded(), std::vector<std::string>{"east"});
}

TEST_F(NotifydTest, ClockChangeControlStartsTheClockChangeEntriesEachTime) {
    startService();
    NotificationClient client;
    const auto event =
        client.addEvent(platform::kClockChangedEvent, RECORDER_PATH, "clock \"changed\"");
    client.addTime(localIn(1h), RECORDER_PATH, "not yet");

    ASSERT_TRUE(platform::sendToNotificationService(platform::kClockChangedMessage));
    ASSERT_TRUE(recordedCount(1)) << serviceLog();
    ASSERT_TRUE(platform::sendToNotificationService(platform::kClockChangedMessage));
    ASSERT_TRUE(recordedCount(2)) << serviceLog();
    EXPECT_EQ(recorded(), (std::vector<std::string>{"clock\tchanged", "clock\tchanged"}));
    // Event entries stay until they are cleared.
    EXPECT_EQ(listedCommandLines(client),
              (std::vector<std::string>{"not yet", "clock \"changed\""}));

    client.clear(event);
    ASSERT_TRUE(platform::sendToNotificationService(platform::kClockChangedMessage));
    EXPECT_FALSE(recordedCount(3, 1s));
}

TEST_F(NotifydTest, TimeZoneChangeStartsTheClockChangeEntries) {
    startService();
    NotificationClient client;
    client.addEvent(platform::kClockChangedEvent, RECORDER_PATH, "zone");

    // Replaced by a rename, as a link to another zone is put in place.
    m_home.write("zone/new", "zone two");
    ASSERT_EQ(rename(m_home.file("zone/new").c_str(), m_home.file("zone/localtime").c_str()), 0);
    ASSERT_TRUE(recordedCount(1)) << serviceLog();

    // Removed and made again as a symbolic link: one change, one start.
    m_home.write("zone/three", "zone three");
    ASSERT_EQ(unlink(m_home.file("zone/localtime").c_str()), 0);
    ASSERT_EQ(symlink("three", m_home.file("zone/localtime").c_str()), 0);
    ASSERT_TRUE(recordedCount(2)) << serviceLog();

    // Other files of the folder are not the zone.
    m_home.write("zone/other", "unrelated");
    EXPECT_FALSE(recordedCount(3, 1s));
    EXPECT_EQ(recorded(), (std::vector<std::string>{"zone", "zone"}));
}

TEST_F(NotifydTest, KilledWhileStartingABatchItLosesNoEntry) {
    // Rounds of 200 entries due at once; while the service starts them it is killed at random
    // moments and started again at once. BRAVIK_CRASH_ROUNDS asks for more rounds (by hand).
    const char* configured = std::getenv("BRAVIK_CRASH_ROUNDS");
    const int rounds = configured ? std::atoi(configured) : 1;
    constexpr int kEntries = 200;
    constexpr int kKills = 3;
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    NotificationClient client;
    const auto future = client.addTime(localIn(1h), RECORDER_PATH, "future");
    std::size_t expected = 0;
    std::chrono::milliseconds longestBatch{400};
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < kEntries; ++i) {
            client.addTime(localIn(-1s), RECORDER_PATH,
                           std::to_string(round) + "-" + std::to_string(i));
        }
        expected += kEntries;
        const auto began = std::chrono::steady_clock::now();
        for (int kill = 0; kill < kKills; ++kill) {
            startService();
            // Anywhere within the time a whole batch has taken so far.
            std::this_thread::sleep_for(std::chrono::milliseconds(
                std::uniform_int_distribution<long>(0, longestBatch.count())(random)));
            stopService(SIGKILL);
        }
        startService();
        ASSERT_TRUE(eventually([&] { return client.list().size() == 1; }, 60s)) << serviceLog();
        longestBatch = std::max(longestBatch, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now() - began) /
                                                  (kKills + 1));
        stopService(SIGTERM);
    }
    ASSERT_TRUE(recordedCount(expected)) << serviceLog();
    std::this_thread::sleep_for(300ms);  // programs started last may still be writing

    std::map<std::string, int> starts;
    for (const auto& line : recorded()) {
        ++starts[line];
    }
    EXPECT_EQ(starts.size(), expected) << "an entry was lost";
    const std::size_t repeats = recorded().size() - starts.size();
    // A start is repeated only for an entry that a killed service had started but not yet
    // recorded; the next service says so for each.
    const std::string log = serviceLog();
    EXPECT_LE(repeats, countOf(log, "recovered entry "));
    RecordProperty("repeats", std::to_string(repeats));
    std::printf("%zu entries, %zu started twice or more, %zu recovered\n", expected, repeats,
                countOf(log, "recovered entry "));
    ASSERT_TRUE(eventually([&] { return client.list().size() == 1; })) << serviceLog();
    EXPECT_EQ(client.list()[0].handle, future);
    platform::SqliteDatabase db(client.path(), {});
    platform::Statement fired(db, "SELECT count(*) FROM fired");
    ASSERT_TRUE(fired.step());
    // The store keeps the last thousand records.
    EXPECT_EQ(fired.integer(0), std::min<std::int64_t>(static_cast<std::int64_t>(expected), 1000));
}

TEST_F(NotifydTest, HoldsTenThousandEntries) {
    // Every add and clear is a commit that waits for the disk; in memory the 15,000 of them
    // take a second rather than a quarter of a minute, and test the same code.
    const MemoryFolder memory;
    const testsupport::ScopedEnvironment data("XDG_DATA_HOME", memory.path());
    startService();
    NotificationClient client;
    constexpr int kEntries = 10000;
    const LocalDateTime base = localIn(std::chrono::hours(24));
    std::vector<std::int64_t> handles;
    for (int i = 0; i < kEntries; ++i) {
        // Start times in reverse order of handles, three entries to a second.
        const std::time_t start = platform::instantOf(base) + (kEntries - i) / 3;
        handles.push_back(
            client.addTime(platform::localDateTimeOf(start), RECORDER_PATH, std::to_string(i)));
    }
    auto entries = client.list();
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(kEntries));
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.start != b.start ? a.start < b.start : a.handle < b.handle;
    }));

    for (int i = 0; i < kEntries; i += 2) {
        ASSERT_TRUE(client.clear(handles[static_cast<std::size_t>(i)]));
    }
    entries = client.list();
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(kEntries / 2));
    for (const auto& entry : entries) {
        ASSERT_EQ(std::stoi(entry.commandLine) % 2, 1) << entry.commandLine;
    }
    // The service kept up with every change and still fires.
    client.addTime(localIn(1s), RECORDER_PATH, "still here");
    ASSERT_TRUE(recordedCount(1)) << serviceLog();
    EXPECT_EQ(recorded(), std::vector<std::string>{"still\there"});
    EXPECT_TRUE(eventually([&] { return client.list().size() == kEntries / 2; }));
}

TEST_F(NotifydTest, RacingClientsStartOneService) {
    ASSERT_FALSE(platform::isNotificationServiceListening());
    EXPECT_EQ(testsupport::inChildren(4, [](int) { platform::ensureServiceRunning(); }), 0);
    EXPECT_TRUE(platform::isNotificationServiceListening());
    EXPECT_EQ(servicesOf(m_home.file("run")), 1);

    // The detached service has the caller's environment: it starts the recorder, which finds
    // its file through it.
    NotificationClient client;
    client.addEvent(platform::kClockChangedEvent, RECORDER_PATH, "detached");
    ASSERT_TRUE(platform::sendToNotificationService(platform::kClockChangedMessage));
    ASSERT_TRUE(recordedCount(1));
    EXPECT_EQ(recorded(), std::vector<std::string>{"detached"});

    // Asked again, it finds the one running.
    platform::ensureServiceRunning();
    EXPECT_EQ(servicesOf(m_home.file("run")), 1);
}

TEST_F(NotifydTest, StartingAMissingServiceFailsWithItsError) {
    const testsupport::ScopedEnvironment missing("BRAVIK_NOTIFYD", m_home.file("no-such-program"));
    EXPECT_EQ(testsupport::faultCodeOf([] { platform::ensureServiceRunning(); }),
              faults::codeFromSystemError(ENOENT));
    EXPECT_FALSE(platform::isNotificationServiceListening());
}

TEST_F(NotifydTest, AServiceThatHoldsTheLockWithoutListeningIsReported) {
    // A hung service: the lock is held, the socket never bound.
    const auto hung = platform::InstanceLock::tryAcquire("notifyd.lock");
    ASSERT_TRUE(hung.has_value());
    try {
        platform::ensureServiceRunning();
        ADD_FAILURE() << "reported a service that does not listen as running";
    } catch (const faults::Fault& fault) {
        EXPECT_NE(std::string(fault.what()).find("does not listen"), std::string::npos)
            << fault.what();
    }
    EXPECT_EQ(servicesOf(m_home.file("run")), 0);
}

TEST(NotifydOptionsTest, HelpAndVersionPrintAndStartNoService) {
    const testsupport::TempHome home;
    const struct {
        const char* option;
        const char* start;
    } kCases[] = {
        {"--help", "Usage: bravik-notifyd"},
        {"-h", "Usage: bravik-notifyd"},
        {"--version", "bravik-notifyd (Bravik) "},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.option);
        const auto run = testsupport::runProgram(NOTIFYD_PATH, {c.option}, home.path());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(run.out.starts_with(c.start)) << run.out;
        EXPECT_FALSE(platform::isNotificationServiceListening());
    }
}

}  // namespace bravik
