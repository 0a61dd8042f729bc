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
#include <map>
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
#include "platform/sqlite_database.h"
#include "platform/tests/child_processes.h"
#include "platform/user_folders.h"
#include "platform/wall_clock.h"
#include "testsupport/eventually.h"
#include "testsupport/fault_code.h"
#include "testsupport/program_run.h"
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
          m_program("BRAVIK_NOTIFYD", NOTIFYD_PATH) {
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
    pid_t m_service = 0;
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
    std::vector<std::int64_t> handles;
    for (const auto& entry : client.list()) {
        handles.push_back(entry.handle);
    }
    EXPECT_EQ(handles, (std::vector<std::int64_t>{future, event}));
}

TEST_F(NotifydTest, GoesOnWithANewDatabaseWhenItsOwnIsDamaged) {
    const std::string garbage(8192, '\x5a');
    // Damaged before the service starts: the service sets it aside and makes a new one.
    m_home.write(".local/share/bravik/notifications.db", garbage);
    startService();
    EXPECT_NE(serviceLog().find("notifications.db is damaged"), std::string::npos) << serviceLog();
    NotificationClient().addTime(localIn(1s), RECORDER_PATH, "first");
    ASSERT_TRUE(recordedCount(1)) << serviceLog();

    // Damaged while it runs: the client that finds it sets it aside, and the service follows
    // it to the new database.
    std::filesystem::remove(m_home.file(".local/share/bravik/notifications.db-wal"));
    m_home.write(".local/share/bravik/notifications.db", garbage);
    NotificationClient().addTime(localIn(1s), RECORDER_PATH, "second");
    ASSERT_TRUE(recordedCount(2)) << serviceLog();
    EXPECT_EQ(recorded(), (std::vector<std::string>{"first", "second"}));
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
