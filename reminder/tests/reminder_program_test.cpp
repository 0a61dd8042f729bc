// reminder_program_test.cpp - the reminder program as a process on the simulated device: it
// rings; a snooze goes through the real notification service and rings the alarm again; two
// overlapping alarms keep each other's snoozes; the console's Test Alarm rings it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <numbers>
#include <optional>
#include <set>
#include <thread>

#include "common/file_descriptor.h"
#include "device/sim/device_journal.h"
#include "device/sim/simulated_device.h"
#include "editing/clock_sound.h"
#include "editing/companion_launch.h"
#include "editing/test_alarm.h"
#include "platform/command_line.h"
#include "platform/notification_client.h"
#include "platform/notification_socket.h"
#include "platform/service_control.h"
#include "platform/settings_store.h"
#include "platform/user_folders.h"
#include "reminder/alarm_window.h"
#include "reminder/qt_timers.h"
#include "reminder/snooze.h"
#include "resources/reminder_resources.h"
#include "taskdoc/task_document.h"
#include "testsupport/eventually.h"
#include "testsupport/program_run.h"
#include "testsupport/temp_home.h"

// Starts the built reminder and notification service as child processes in a temporary home and
// judges them by what they leave behind: the simulated device's journal, the log, the exit status
// and the pending notifications. Each alarm has a sound file of its own, so a "play" entry in the
// journal tells which process rang which alarm. Snoozes are made by an alarm window inside the
// test process, whose own entries are therefore filtered out by process id. Two tests switch to
// the real device, with a private PulseAudio server, and check the recorded sound or the sink's
// volume.
extern char** environ;

namespace bravik::reminder {
namespace {

using namespace std::chrono_literals;

// Compared as a whole with the path in the journal's "play" entry. It is the sound expected when a
// run has no task, or a task that cannot be loaded.
constexpr const char* kSeededClockSound =
    "/usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga";

// Gives the shared helper a default patience of 15 s. Several conditions passed here have an
// effect: waitpid with WNOHANG reaps the child on the call that returns its pid, so such a
// condition holds once and must not be asked again.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds patience = 15s) {
    return testsupport::eventually(condition, patience);
}

// Returns the child's pid, or -1 when it could not be started. The child gets the environment as
// it is at this call, so a ScopedEnvironment has to be in place before it. There is no search
// along PATH: program must be a path.
pid_t spawn(const std::string& program, const std::vector<std::string>& arguments,
            const std::string& log, const std::string& out = "/dev/null") {
    // posix_spawn wants pointers to non-const characters but does not write through them. They
    // point into program and arguments, which outlive the call.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // An existing file is not truncated. A caller that uses the same name again has to remove the
    // file first, or the end of a longer earlier output remains behind the new one.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT,
                                     0600);
    // Several reminders of one test share a log; appending keeps them from overwriting each
    // other's messages.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = 0;
    // posix_spawn reports failure by its return value, not through errno.
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// A mono 16-bit WAV file of a sine at frequency, seconds long.
std::string sineWave(double frequency, double seconds) {
    constexpr std::uint32_t kRate = 22050;
    const auto count = static_cast<std::uint32_t>(seconds * kRate);
    std::string data;
    // One second gives 22050 samples, that is 44100 bytes of data. The amplitude of 20000 stays
    // within the 32767 a 16-bit sample can hold.
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto sample = static_cast<std::int16_t>(
            20000 * std::sin(2 * std::numbers::pi * frequency * i / kRate));
        data.append(reinterpret_cast<const char*>(&sample), 2);
    }
    // Both helpers copy the bytes as they lie in memory. WAV fields are little-endian, so this
    // holds on a little-endian host, and the samples above rely on the same.
    const auto le32 = [](std::uint32_t v) { return std::string(reinterpret_cast<char*>(&v), 4); };
    const auto le16 = [](std::uint16_t v) { return std::string(reinterpret_cast<char*>(&v), 2); };
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, plus the
    // data. For one second that is 36 + 44100 = 44136. The format fields say PCM, one channel, the
    // rate, 44100 bytes a second, 2 bytes a frame and 16 bits a sample.
    return "RIFF" + le32(36 + count * 2) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(kRate) +
           le32(kRate * 2) + le16(2) + le16(16) + "data" + le32(count * 2) + data;
}

// The 50 ms stretches of a recording (mono 16-bit at kRecordingRate) that are loud and whose
// pitch, by their zero crossings, lies within 5 % of frequency.
constexpr int kRecordingRate = 16000;
int stretchesAt(const std::string& recording, double frequency) {
    // 16000 / 20 = 800 samples. An incomplete stretch at the end of the recording is not judged,
    // which matters because the file is read while parec is still writing it.
    constexpr std::size_t kStretch = kRecordingRate / 20;
    const std::size_t samples = recording.size() / 2;
    const auto sample = [&](std::size_t i) {
        // Copied out because the string's bytes carry no promise of alignment for a 16-bit read.
        std::int16_t value;
        std::memcpy(&value, recording.data() + 2 * i, 2);
        return static_cast<double>(value);
    };
    int found = 0;
    for (std::size_t start = 0; start + kStretch <= samples; start += kStretch) {
        double energy = 0;
        int crossings = 0;
        for (std::size_t i = start; i < start + kStretch; ++i) {
            energy += sample(i) * sample(i);
            // The first sample has no predecessor within the stretch; without this check the very
            // first stretch would read before the recording. Zero counts as positive, so touching
            // zero from above is no crossing.
            if (i > start && (sample(i - 1) < 0) != (sample(i) < 0)) {
                ++crossings;
            }
        }
        // A sine crosses zero twice a cycle, and there are 20 stretches in a second. 44 crossings
        // give 44 / 2 * 20 = 440 Hz, and one crossing more or less moves the pitch by 10 Hz. For
        // 440 Hz the limit is 22 Hz, so 42 to 46 crossings are accepted. The level check keeps
        // silence and faint noise out.
        const double pitch = crossings / 2.0 * 20;
        if (std::sqrt(energy / kStretch) > 1000 && std::abs(pitch - frequency) < frequency / 20) {
            ++found;
        }
    }
    return found;
}

// Gives each test a fresh home with two alarms, the simulated device and a list of the processes
// it started. Reminders that the notification service starts are not children of the test; they
// are known only from the journal.
class ReminderProgramTest : public ::testing::Test {
protected:
    ReminderProgramTest() {
        m_home.write("sounds/a.oga", "a");
        m_home.write("sounds/b.oga", "b");
        writeAlarm("Alarm A.task", "a.oga", "Alarm A");
        writeAlarm("Alarm B.task", "b.oga", "Alarm B");
    }

    // The members are destroyed after this body, so the home and its journal can still be read
    // here. Reminders started by the service get a signal only from the first loop, as they are
    // not in m_children. The second loop ends and reaps the test's own children; for one that a
    // test has reaped already, waitpid returns at once.
    ~ReminderProgramTest() override {
        // Every reminder of the test rang on the simulated device, so the journal names them.
        for (const auto& entry : journal()) {
            // snoozeInWindow rings inside this process and so leaves entries with its pid; without
            // the check the test would kill itself.
            if (entry.processId != getpid()) {
                kill(static_cast<pid_t>(entry.processId), SIGKILL);
            }
        }
        for (const pid_t child : m_children) {
            kill(child, SIGTERM);
            waitpid(child, nullptr, 0);
        }
    }

    // The placeholders in cmd are written literally, for the program that later starts the alarm
    // to fill in. Name, sound and text are put into the XML unescaped, so they must not hold
    // characters such as & or quotes.
    void writeAlarm(const std::string& name, const std::string& sound, const std::string& text) {
        m_home.write(name, "<task appname=\"" REMINDER_PATH
                           "\" cmd=\"-t $(Time) $(Taskpath)\">"
                           "<reminder sound=\"" +
                               m_home.file("sounds/" + sound) + "\"><message>" + text +
                               "</message></reminder></task>");
    }

    // Reads the file anew on each call, which is what lets a condition under eventually see the
    // entries that other processes add meanwhile.
    std::vector<device::JournalEntry> journal() const {
        return device::readDeviceJournal(device::SimulatedDevice::defaultFolder() + "/device.log");
    }

    // The processes other than this one that asked to play path.
    std::set<long> playersOf(const std::string& path) const {
        // A set, because one process may play its sound more than once: size() then counts the
        // runs that rang, not the times the sound started.
        std::set<long> players;
        for (const auto& entry : journal()) {
            if (entry.event == "play" && entry.argument == path && entry.processId != getpid()) {
                players.insert(entry.processId);
            }
        }
        return players;
    }

    // Returns once the process is started, which is before it rings. A test that needs the alarm
    // to be ringing waits for its pid in playersOf.
    pid_t startReminder(const std::vector<std::string>& arguments) {
        const pid_t pid = spawn(REMINDER_PATH, arguments, m_home.file("reminder.log"));
        m_children.push_back(pid);
        return pid;
    }

    // The service is ready once it listens, not once it is spawned. A failed ASSERT_TRUE leaves
    // only this helper; the calling test carries on with the failure recorded.
    void startService() {
        m_children.push_back(spawn(NOTIFYD_PATH, {"--foreground"}, m_home.file("notifyd.log")));
        ASSERT_TRUE(eventually([] { return platform::isNotificationServiceListening(); }));
    }

    // Snoozes the alarm of arguments as the real program would, with a window in this process
    // whose run is REMINDER_PATH with those arguments; with startService, the snooze starts the
    // notification service as the program's does. Returns the time of the snooze.
    std::chrono::system_clock::time_point snoozeInWindow(const std::vector<std::string>& arguments,
                                                         std::function<void()> startService = {}) {
        // Set by the clock handed to the snooze service, so the caller can compare with the very
        // instant the snooze was computed from. It stays at the epoch if no snooze is made.
        std::chrono::system_clock::time_point snoozedAt;
        // The joined arguments are what the notification service later starts REMINDER_PATH with,
        // so they have to split back into the same list.
        const SnoozeService snooze(
            m_settings, {REMINDER_PATH, platform::joinCommandLine(arguments)},
            platform::NotificationClient::defaultPath(),
            [&] {
                snoozedAt = std::chrono::system_clock::now();
                return snoozedAt;
            },
            std::move(startService));
        const device::SteadyClock clock;
        // Shares its folder with the reminder processes, so this window's entries land in the same
        // journal, under the test's own pid.
        device::SimulatedDevice device(clock, device::SimulatedDevice::defaultFolder());
        QtTimers timers;
        ui::HomeTheme theme(m_settings);
        const AlarmServices services{m_settings, device, timers, snooze, "", "", theme};
        const RunStart start = prepareRun(arguments);
        AlarmWindow window(services, QString::fromStdString(start.title), start.parameters);
        window.show();
        // F2 snoozes the alarm. Events are then processed once more so that the window can finish
        // closing before it is checked.
        QTest::keyClick(window.content(), Qt::Key_F2);
        QCoreApplication::processEvents();
        EXPECT_FALSE(window.isVisible());
        return snoozedAt;
    }

    // The order of the members matters: the home comes first, so that the settings store opens
    // within it, and is destroyed last, after the store is closed.
    testsupport::TempHome m_home;
    // Child processes inherit this. The tests with real sound put a ScopedEnvironment of their own
    // over it for their duration.
    testsupport::ScopedEnvironment m_device{"BRAVIK_DEVICE", "simulated"};
    resources::ScopedResourceModule m_resources{resources::reminderResources()};
    platform::SettingsStore m_settings = platform::SettingsStore::openDefault();
    std::vector<pid_t> m_children;
};

}  // namespace

// The task's path is passed along, so a reminder that ignored the option would have an alarm to
// ring. The journal has to stay empty for each option.
TEST_F(ReminderProgramTest, HelpAndVersionPrintAndRingNothing) {
    const struct {
        const char* option;
        const char* start;
    } kCases[] = {
        {"--help", "Usage: reminder"},
        {"-h", "Usage: reminder"},
        {"--version", "reminder (Bravik) "},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.option);
        const std::string out = m_home.file("out.txt");
        // Started directly rather than through startReminder: standard output is needed, and the
        // test reaps the process itself.
        const pid_t reminder =
            spawn(REMINDER_PATH, {c.option, m_home.file("Alarm A.task")}, m_home.file("log"), out);
        int status = -1;
        const bool ended =
            eventually([&] { return waitpid(reminder, &status, WNOHANG) == reminder; });
        // This child is not in m_children, so it has to be ended before the assertion below leaves
        // the test, or its window would stay open after it.
        if (!ended) {
            kill(reminder, SIGKILL);
            waitpid(reminder, nullptr, 0);
        }
        ASSERT_TRUE(ended) << "the alarm window opened";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_TRUE(files::readFile(out).starts_with(c.start)) << files::readFile(out);
        EXPECT_TRUE(journal().empty()) << "the alarm rang";
        // spawn does not truncate the file, so the next option's text would otherwise be mixed
        // with this one's.
        std::filesystem::remove(out);
    }
}

// Here the usage goes to standard error and the exit status is 2, whereas a requested --help
// prints to standard output and ends with 0.
TEST_F(ReminderProgramTest, AnOptionThatIsNotTheReminderOwnPrintsTheUsageAndRingsNothing) {
    for (const char* option : {"-help", "--Help", "-v", "-?", "--usage", "-x"}) {
        SCOPED_TRACE(option);
        const std::string err = m_home.file("err.txt");
        // Standard error is appended, so the usage printed for an earlier option would satisfy the
        // check for this one.
        std::filesystem::remove(err);
        const pid_t reminder = spawn(REMINDER_PATH, {option, m_home.file("Alarm A.task")}, err);
        int status = -1;
        const bool ended =
            eventually([&] { return waitpid(reminder, &status, WNOHANG) == reminder; });
        if (!ended) {
            kill(reminder, SIGKILL);
            waitpid(reminder, nullptr, 0);
        }
        ASSERT_TRUE(ended) << "the alarm window opened";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
        EXPECT_TRUE(files::readFile(err).starts_with("Usage: reminder")) << files::readFile(err);
        EXPECT_TRUE(journal().empty()) << "the alarm rang";
    }
}

TEST_F(ReminderProgramTest, EndingSignalsEndTheAlarmAsDismissDoes) {
    m_home.write("Loud.task", "<task><reminder sound=\"" + m_home.file("sounds/a.oga") +
                                  "\" vibrate=\"0\" sysoverride=\"true\"/></task>");
    // Written once, before the loop: the second and third runs find this volume only because the
    // run before them put it back.
    m_home.write(".local/state/bravik/device-volume", "0x20002000\n");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const pid_t reminder = startReminder({"-t", "7:00", m_home.file("Loud.task")});
        ASSERT_TRUE(
            eventually([&] { return playersOf(m_home.file("sounds/a.oga")).contains(reminder); }));
        // Sent only after the sound has started, so the device is held and its volume raised by
        // then, and there is something to give back.
        kill(reminder, signal);
        int status = -1;
        ASSERT_TRUE(eventually([&] { return waitpid(reminder, &status, WNOHANG) == reminder; }));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // The journal holds the runs of all three signals, so entries are picked by pid. "play"
        // has been checked above and is left out.
        std::vector<std::string> end;
        for (const auto& entry : journal()) {
            if (entry.processId == reminder && entry.event != "play") {
                end.push_back(entry.event + " " + entry.argument);
            }
        }
        // The order counts as well: everything taken at the start is released, and the volume
        // found, 0x20002000, comes back after the sound has stopped. "stop " ends in a space
        // because its argument is empty.
        EXPECT_EQ(end, (std::vector<std::string>{"backlight held", "sleep held", "vibrate on",
                                                 "volume 0xffffffff", "backlight released",
                                                 "sleep released", "vibrate off", "stop ",
                                                 "volume 0x20002000"}));
        EXPECT_TRUE(platform::NotificationClient().list().empty()) << "a dismissed alarm snoozed";
    }
}

TEST_F(ReminderProgramTest, WithoutASettingsStoreTheAlarmRingsWithTheDefaults) {
    // A folder where the store's file belongs: the store cannot be opened.
    std::filesystem::create_directories(m_home.file("broken/bravik/registry.db"));
    // The fixture's own store was opened before this, so only the reminders started from here on
    // look into the broken folder.
    const testsupport::ScopedEnvironment config("XDG_CONFIG_HOME", m_home.file("broken"));
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string sound;
    } kCases[] = {
        {"an alarm", {"-t", "7:00", m_home.file("Alarm A.task")}, m_home.file("sounds/a.oga")},
        {"no task: the theme's clock sound", {}, kSeededClockSound},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The log is appended to, so the message of the first case would otherwise pass for the
        // second one's.
        std::filesystem::remove(m_home.file("reminder.log"));
        const pid_t reminder = startReminder(c.arguments);
        ASSERT_TRUE(eventually([&] { return playersOf(c.sound).contains(reminder); }))
            << files::readFile(m_home.file("reminder.log"));
        kill(reminder, SIGTERM);
        int status = -1;
        ASSERT_TRUE(eventually([&] { return waitpid(reminder, &status, WNOHANG) == reminder; }));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_NE(files::readFile(m_home.file("reminder.log"))
                      .find("reminder: the settings store cannot be opened: "),
                  std::string::npos);
    }
}

// The device volume as the simulated device holds it.
std::string deviceVolume(const testsupport::TempHome& home) {
    // The text is returned with its line end, which is why the expected values end in \n.
    return files::readFile(home.file(".local/state/bravik/device-volume"));
}

// Alarm A (volume 50, perhaps overriding the system volume) rings, then B (volume 75); they
// end in either order.
const struct {
    const char* name;
    const char* attributesA;
    bool aEndsFirst;
} kOverlappingAlarms[] = {
    {"A ends first", " volume=\"50\"", true},
    {"B ends first", " volume=\"50\"", false},
    {"A overrides, A ends first", " volume=\"50\" sysoverride=\"true\"", true},
    {"A overrides, B ends first", " volume=\"50\" sysoverride=\"true\"", false},
};

// B starts while A's volume is in force. If each alarm simply put back the volume it had found,
// the order in which A ends first would leave A's volume behind when B ends.
TEST_F(ReminderProgramTest, OverlappingAlarmsLeaveTheVolumeTheyFound) {
    for (const auto& c : kOverlappingAlarms) {
        SCOPED_TRACE(c.name);
        m_home.write(".local/state/bravik/device-volume", "0xcccccccc\n");
        m_home.write("A.task", "<task><reminder sound=\"" + m_home.file("sounds/a.oga") + "\"" +
                                   c.attributesA + "/></task>");
        m_home.write("B.task", "<task><reminder sound=\"" + m_home.file("sounds/b.oga") +
                                   "\" volume=\"75\"/></task>");
        const pid_t a = startReminder({"-t", "7:00", m_home.file("A.task")});
        // Waiting for A to play before B is started makes sure that the two overlap and that A
        // comes first.
        ASSERT_TRUE(eventually([&] { return playersOf(m_home.file("sounds/a.oga")).contains(a); }));
        const pid_t b = startReminder({"-t", "7:00", m_home.file("B.task")});
        ASSERT_TRUE(eventually([&] { return playersOf(m_home.file("sounds/b.oga")).contains(b); }));
        // Shows that the alarms did change the volume; without it the final comparison would also
        // pass if they never touched it.
        EXPECT_NE(deviceVolume(m_home), "0xcccccccc\n");
        for (const pid_t alarm : c.aEndsFirst ? std::vector{a, b} : std::vector{b, a}) {
            kill(alarm, SIGTERM);
            ASSERT_TRUE(eventually([&] { return waitpid(alarm, nullptr, WNOHANG) == alarm; }));
        }
        EXPECT_EQ(deviceVolume(m_home), "0xcccccccc\n");
        // The next case uses the same sound files, so it starts with an empty journal. The volume
        // is set anew at the top of the loop.
        std::filesystem::remove(m_home.file(".local/state/bravik/device.log"));
    }
}

TEST_F(ReminderProgramTest, AnAlarmAfterAKilledOneGivesBackTheVolumeTheKilledOneFound) {
    m_home.write(".local/state/bravik/device-volume", "0xcccccccc\n");
    m_home.write("Loud.task", "<task><reminder sound=\"" + m_home.file("sounds/a.oga") +
                                  "\" sysoverride=\"true\"/></task>");
    m_home.write("Soft.task", "<task><reminder sound=\"" + m_home.file("sounds/b.oga") +
                                  "\" volume=\"50\"/></task>");
    const pid_t killed = startReminder({"-t", "7:00", m_home.file("Loud.task")});
    ASSERT_TRUE(
        eventually([&] { return playersOf(m_home.file("sounds/a.oga")).contains(killed); }));
    // SIGKILL cannot be caught, so this alarm has no chance to restore the volume. The assertion
    // below confirms that it is left at full.
    kill(killed, SIGKILL);
    waitpid(killed, nullptr, 0);
    ASSERT_EQ(deviceVolume(m_home), "0xffffffff\n");

    const pid_t next = startReminder({"-t", "7:00", m_home.file("Soft.task")});
    ASSERT_TRUE(eventually([&] { return playersOf(m_home.file("sounds/b.oga")).contains(next); }));
    // Only the second alarm's entries count, as the killed one also set the volume. At 50 percent
    // each half of 0xcccccccc goes from 0xcccc (52428) to 0x6666 (26214). Half of the 0xffffffff
    // left behind would be 0x7fff in each half instead.
    std::vector<std::string> volumes;
    for (const auto& entry : journal()) {
        if (entry.processId == next && entry.event == "volume") {
            volumes.push_back(entry.argument);
        }
    }
    // The user's volume first, then half of it for this alarm.
    EXPECT_EQ(volumes, (std::vector<std::string>{"0xcccccccc", "0x66666666"}));
    kill(next, SIGTERM);
    ASSERT_TRUE(eventually([&] { return waitpid(next, nullptr, WNOHANG) == next; }));
    EXPECT_EQ(deviceVolume(m_home), "0xcccccccc\n");
}

// A PulseAudio server of the test's own with a null sink, as a desktop has one: the real
// device plays through it, and ALSA's default mixer is its sink's volume. Stopped at its end.
class PrivateSoundServer {
public:
    // With --daemonize=yes the started process returns once the server is up or has failed, so its
    // exit code tells which. A failure is kept instead of thrown, so that a test can skip where
    // PulseAudio cannot run. home is held by reference and has to outlive this object.
    explicit PrivateSoundServer(const testsupport::TempHome& home)
        : m_home(home), m_pidFile(home.file("run/pulse/pid")) {
        const auto server = testsupport::runProgram(
            "/usr/bin/pulseaudio",
            {"-n", "--daemonize=yes", "--exit-idle-time=-1", "--use-pid-file=yes",
             "--load=module-null-sink sink_name=bravik_test", "--load=module-native-protocol-unix"},
            home.path());
        if (server.exitCode != 0) {
            m_failure = server.err;
        }
    }
    ~PrivateSoundServer() {
        try {
            // The daemon is not a child of the test, so its pid comes from its pid file and it
            // cannot be waited for. std::stoi throws when the file yields no number.
            kill(std::stoi(files::readFile(m_pidFile)), SIGTERM);
        } catch (const std::exception&) {
            // No pid file: the server did not daemonize, or it is gone already.
        }
    }
    // A copy would stop the same server when it is destroyed.
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // Why the server did not start, or none when it runs.
    const std::optional<std::string>& failure() const { return m_failure; }

    // The sink's volume as pactl reports it ("Volume: front-left: 52429 /  80% / ...").
    std::string sinkVolume() const { return pactl({"get-sink-volume", "bravik_test"}); }
    void setSinkVolume(const std::string& percent) const {
        pactl({"set-sink-volume", "bravik_test", percent});
    }
    // The streams that play into the sink, one line each.
    int streams() const {
        // One line end for each stream, so an empty listing counts as 0.
        const std::string listing = pactl({"list", "short", "sink-inputs"});
        return static_cast<int>(std::count(listing.begin(), listing.end(), '\n'));
    }

private:
    std::string pactl(const std::vector<std::string>& arguments) const {
        return testsupport::runProgram("/usr/bin/pactl", arguments, m_home.path()).out;
    }

    const testsupport::TempHome& m_home;
    std::string m_pidFile;
    std::optional<std::string> m_failure;
};

// The alarm through the real device, as a desktop plays it: parec records the null sink's
// monitor.
TEST_F(ReminderProgramTest, TheRealDeviceSoundsTheAlarmAndTheAlarmTone) {
    // Covers the fixture's "simulated" until the test ends. The reminders play through PulseAudio
    // here, so the test listens to a recording instead of waiting for a "play" entry.
    const testsupport::ScopedEnvironment realDevice("BRAVIK_DEVICE", "linux");
    const PrivateSoundServer server(m_home);
    if (server.failure()) {
        GTEST_SKIP() << "pulseaudio cannot start here: " << *server.failure();
    }
    // One second holds 20 stretches of 50 ms, far more than the two that are asked for below.
    m_home.write("sounds/la.wav", sineWave(440, 1.0));
    m_home.write("La.task",
                 "<task><reminder sound=\"" + m_home.file("sounds/la.wav") + "\"/></task>");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        double frequency;
    } kCases[] = {
        {"the alarm's sound", {"-t", "7:00", m_home.file("La.task")}, 440},
        // No document and no clock sound: the shipped tone, four beeps at 988 Hz.
        {"the alarm tone", {}, 988},
        // Opening a FIFO would wait for a writer for ever: the tone rings instead.
        {"a FIFO as the alarm's sound", {"-t", "7:00", m_home.file("Fifo.task")}, 988},
    };
    m_settings.write(settings::Hive::CurrentUser, editing::kClockSoundKey,
                     editing::kClockSoundValue, settings::Value::string("*none*"));
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string recording = m_home.file("recording.raw");
        // The recording must not hold the previous case's sound, which would count as heard here.
        std::filesystem::remove(recording);
        // Started before the reminder, so that the recorder is already on its way when the alarm
        // begins.
        const pid_t recorder =
            spawn("/usr/bin/parec",
                  {"--device=bravik_test.monitor", "--raw", "--format=s16le", "--channels=1",
                   "--rate=" + std::to_string(kRecordingRate), "--latency-msec=50"},
                  m_home.file("parec.log"), recording);
        m_children.push_back(recorder);
        const pid_t reminder = startReminder(c.arguments);
        const bool heard = eventually(
            [&] {
                // The recording grows by 32000 bytes a second (16000 samples of 2 bytes) and is
                // read whole at each try, hence the raised read limit. Two matching stretches are
                // enough, so a tone that pauses between its beeps is recognised too.
                return std::filesystem::exists(recording) &&
                       stretchesAt(files::readFile(recording, 64 * files::kDefaultReadLimit),
                                   c.frequency) >= 2;
            },
            30s);
        // Both processes end before the result is judged, so that a failed case does not ring into
        // the next one's recording.
        kill(reminder, SIGTERM);
        kill(recorder, SIGTERM);
        waitpid(reminder, nullptr, 0);
        waitpid(recorder, nullptr, 0);
        EXPECT_TRUE(heard) << "the recording does not hold the sound; the reminder said: "
                           << files::readFile(m_home.file("reminder.log"));
    }
}

// Two alarms on the real device, ended in either order, leave the sink at the user's volume.
TEST_F(ReminderProgramTest, OverlappingAlarmsLeaveTheRealSinkAtTheVolumeTheyFound) {
    const testsupport::ScopedEnvironment realDevice("BRAVIK_DEVICE", "linux");
    const PrivateSoundServer server(m_home);
    if (server.failure()) {
        GTEST_SKIP() << "pulseaudio cannot start here: " << *server.failure();
    }
    // The sounds differ from the 988 Hz tone, but this test does not listen to them: it counts
    // streams and reads the sink's volume.
    m_home.write("sounds/la.wav", sineWave(440, 2.0));
    m_home.write("sounds/mi.wav", sineWave(659, 2.0));
    for (const auto& c : kOverlappingAlarms) {
        SCOPED_TRACE(c.name);
        server.setSinkVolume("80%");
        // The whole report of pactl is kept and compared later, so all the sink's channels have to
        // come back, not just one. The assertion makes sure that setting the volume worked.
        const std::string usersVolume = server.sinkVolume();
        ASSERT_NE(usersVolume.find("80%"), std::string::npos) << usersVolume;
        m_home.write("A.task", "<task><reminder sound=\"" + m_home.file("sounds/la.wav") + "\"" +
                                   c.attributesA + "/></task>");
        m_home.write("B.task", "<task><reminder sound=\"" + m_home.file("sounds/mi.wav") +
                                   "\" volume=\"75\"/></task>");
        const pid_t a = startReminder({"-t", "7:00", m_home.file("A.task")});
        // A stream in the sink shows that A is playing on the real device; B is started only then,
        // so that it finds the volume A has set.
        ASSERT_TRUE(eventually([&] { return server.streams() == 1; }, 30s));
        const pid_t b = startReminder({"-t", "7:00", m_home.file("B.task")});
        ASSERT_TRUE(eventually([&] { return server.streams() == 2; }, 30s));
        // An expectation, not an assertion, so that both alarms are still ended when it fails. It
        // is polled because a stream may appear before the volume change is visible.
        EXPECT_TRUE(eventually([&] { return server.sinkVolume() != usersVolume; }));
        for (const pid_t alarm : c.aEndsFirst ? std::vector{a, b} : std::vector{b, a}) {
            kill(alarm, SIGTERM);
            ASSERT_TRUE(eventually([&] { return waitpid(alarm, nullptr, WNOHANG) == alarm; }));
            // The process has been reaped, so its pid may be given to another one; the destructor
            // must not signal it.
            std::erase(m_children, alarm);
        }
        EXPECT_EQ(server.sinkVolume(), usersVolume)
            << "the reminders said: " << files::readFile(m_home.file("reminder.log"));
    }
}

// Gone.task is never written. The reminder is left ringing at the end of the test; the fixture's
// destructor ends it.
TEST_F(ReminderProgramTest, ATaskThatCannotBeLoadedRingsTheClockSound) {
    const pid_t reminder = startReminder({"-t", "7:00 AM", m_home.file("Gone.task")});
    ASSERT_TRUE(eventually([&] { return playersOf(kSeededClockSound).contains(reminder); }));
}

TEST_F(ReminderProgramTest, SnoozedAlarmsRingAgainThroughTheNotificationService) {
    // The store holds the snooze in seconds: the checks below expect its end 3 s after the key
    // press.
    m_settings.write(settings::Hive::LocalMachine, settings::kBravikKey, settings::kSnoozeTimeout,
                     settings::Value::dword(3));
    const std::vector<std::string> alarmA = {"-t", "7:00 AM", m_home.file("Alarm A.task")};
    const std::vector<std::string> alarmB = {"-t", "7:05 AM", m_home.file("Alarm B.task")};

    // No service runs yet and no start callback is given, so the snoozes stay in the list, where
    // they can be examined before anything starts them.
    const auto snoozedAt = snoozeInWindow(alarmA);
    platform::NotificationClient client;
    auto entries = client.list();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].program, REMINDER_PATH);
    EXPECT_EQ(platform::splitCommandLine(entries[0].commandLine), alarmA);
    // Never early, and within the second after the snooze's end.
    ASSERT_TRUE(entries[0].exactInstant.has_value());
    // The entry holds whole seconds, so the end of a snooze is rounded up. A snooze made at 10.4 s
    // ends at 13.4 s and is registered for 14, which lies between 3 and 4 s after it.
    const auto registered = std::chrono::system_clock::from_time_t(*entries[0].exactInstant);
    EXPECT_GE(registered, snoozedAt + 3s);
    EXPECT_LT(registered, snoozedAt + 4s);

    // B comes due while A sleeps: its start clears only B's own pending snoozes (here one left
    // from earlier), so A's stays.
    client.addTime({2099, 1, 1, 7, 5, 0}, REMINDER_PATH, platform::joinCommandLine(alarmB));
    // The entry added above has B's program and command line, which is what marks it as B's own.
    // One remaining entry, with A's arguments, shows that B's start removed that one and nothing
    // else.
    const pid_t firstB = startReminder(alarmB);
    ASSERT_TRUE(
        eventually([&] { return playersOf(m_home.file("sounds/b.oga")).contains(firstB); }));
    entries = client.list();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(platform::splitCommandLine(entries[0].commandLine), alarmA);
    // This window stands in for a second run of B, as the process firstB is still ringing. Its
    // "play" entry has the test's pid and does not enter the counts below.
    snoozeInWindow(alarmB);
    EXPECT_EQ(client.list().size(), 2u);

    // The service starts both again, each with its own arguments; each rings its own sound.
    startService();
    // A was rung so far only by the window in this process, so its one player is the run the
    // service started. B has two: firstB and the run the service started.
    ASSERT_TRUE(eventually([&] {
        return playersOf(m_home.file("sounds/a.oga")).size() == 1 &&
               playersOf(m_home.file("sounds/b.oga")).size() == 2;
    })) << "the snoozed alarms did not ring again";
    // An entry that has been run has to leave the list, or the alarm would come back again.
    EXPECT_TRUE(eventually([&] { return client.list().empty(); }));
}

TEST_F(ReminderProgramTest, ASnoozeStartsTheNotificationServiceSoTheAlarmComesBack) {
    m_settings.write(settings::Hive::LocalMachine, settings::kBravikKey, settings::kSnoozeTimeout,
                     settings::Value::dword(1));
    // Names the service built with these tests as the one ensureServiceRunning starts; it has to
    // be set before the snooze.
    const testsupport::ScopedEnvironment service("BRAVIK_NOTIFYD", NOTIFYD_PATH);
    // A service that already listened would make the test pass without the snooze having started
    // one.
    ASSERT_FALSE(platform::isNotificationServiceListening());
    snoozeInWindow({"-t", "7:00 AM", m_home.file("Alarm A.task")},
                   [] { platform::ensureServiceRunning(); });
    EXPECT_TRUE(eventually([&] { return !playersOf(m_home.file("sounds/a.oga")).empty(); }))
        << "the snoozed alarm did not ring again";
    // The service runs detached; it is this test's to end.
    try {
        // It was started by the snooze and not through spawn, so it is missing from m_children and
        // the destructor would not end it.
        kill(std::stoi(files::readFile(platform::runtimeFolder() + "/notifyd.pid")), SIGTERM);
    } catch (const std::exception&) {
        ADD_FAILURE() << "no notifyd.pid";
    }
}

TEST_F(ReminderProgramTest, TestAlarmRingsTheAlarmOnAPrivateCopy) {
    // Sets the program that the alarm test starts to the reminder built here.
    m_settings.write(settings::Hive::LocalMachine, settings::kBravikKey, settings::kReminderPath,
                     settings::Value::string(REMINDER_PATH));
    const taskdoc::TaskDocument document = taskdoc::TaskDocument::open(m_home.file("Alarm A.task"));
    // The test waits for the reminder to end; a user would dismiss it, here it is ended once it
    // rings.
    std::thread dismisser([&] {
        // Runs on a thread of its own because wait() below blocks until the reminder has ended,
        // and nothing else would end it. If the alarm never rings, the thread gives up after the
        // default patience.
        if (eventually([&] { return !playersOf(m_home.file("sounds/a.oga")).empty(); })) {
            for (const long pid : playersOf(m_home.file("sounds/a.oga"))) {
                kill(static_cast<pid_t>(pid), SIGTERM);
            }
        }
    });
    editing::TestAlarm(document, "Alarm A", m_settings).wait();
    // The thread uses m_home and the journal, and a std::thread destroyed while still joinable
    // ends the whole program.
    dismisser.join();
    // The copy names the same sound file as the original, so the run is found under that path.
    // Exactly one process may have rung, and ending it must not have left a snooze.
    ASSERT_EQ(playersOf(m_home.file("sounds/a.oga")).size(), 1u);
    EXPECT_TRUE(platform::NotificationClient().list().empty());
}

}  // namespace bravik::reminder
