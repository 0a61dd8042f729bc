// simulated_device_test.cpp - the simulated device: its volume file, its journal, its sounds,
// and when it is chosen.
#include "device/sim/simulated_device.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>

#include "device/sim/device_journal.h"
#include "platform/settings_store.h"
#include "testsupport/temp_home.h"

namespace bravik::device {
namespace {

using std::chrono::milliseconds;

// The fixture tests make requests of a SimulatedDevice through its volume, vibrator, backlight,
// sleep guard and sound parts, then read back the files it leaves and compare the journal's events
// in order. Each test gets a fresh temporary home, so it begins with no volume file and no
// journal. Playback is measured by this hand-moved clock, which makes positions exact to the
// millisecond and needs no sleeping. One test forks writers to check that the journal stays whole
// across processes, and the last one stands outside the fixture and checks how the kind of device
// is chosen.
class ManualClock final : public Clock {
public:
    milliseconds now() const override { return m_now; }
    void advance(milliseconds step) { m_now += step; }

private:
    // The start is not zero, so a position wrongly taken from the clock itself instead of from the
    // moment of play() would show as 1000000.
    milliseconds m_now{1'000'000};
};

class SimulatedDeviceTest : public testing::Test {
protected:
    // Reads the file anew on each call, so the result holds what was recorded up to that moment. A
    // malformed line makes it throw.
    std::vector<JournalEntry> journal() const { return readDeviceJournal(m_device.journalPath()); }

    // The journal as "event argument" lines, the way the tests compare it.
    std::vector<std::string> requests() const {
        std::vector<std::string> lines;
        for (const auto& entry : journal()) {
            lines.push_back(entry.argument.empty() ? entry.event
                                                   : entry.event + " " + entry.argument);
        }
        return lines;
    }

    // Members are built in this order. The home must come first, because the default folder is
    // worked out while m_device is being built and has to lie below the temporary home; the device
    // also needs the clock it is given.
    testsupport::TempHome m_home;
    ManualClock m_clock;
    // Each sound lasts 1200 ms here, the length that the playback test counts up to.
    SimulatedDevice m_device{m_clock, SimulatedDevice::defaultFolder(), milliseconds(1200)};
};

}  // namespace

TEST_F(SimulatedDeviceTest, KeepsItsStateBelowTheStateFolder) {
    EXPECT_EQ(m_device.journalPath(), m_home.file(".local/state/bravik/device.log"));
    EXPECT_EQ(m_device.volumePath(), m_home.file(".local/state/bravik/device-volume"));
}

TEST_F(SimulatedDeviceTest, ReadsTheVolumeFileAndWritesItBack) {
    // This must run before the loop below, which creates the file. A missing file means the
    // maximum, while a file that cannot be parsed gives no volume at all.
    EXPECT_EQ(m_device.volume().read(), kMaximumVolume) << "no file: the loudest volume";
    const struct {
        const char* content;
        std::optional<Volume> volume;
    } kCases[] = {
        {"0x20002000\n", 0x20002000},
        {"20002000", 0x20002000},
        {"0XFFFF0001", 0xFFFF0001},
        {" 0x0000abcd \n", 0x0000ABCD},
        {"00000000\n", 0},
        {"", std::nullopt},
        {"0x2000200\n", std::nullopt},
        {"0x200020000", std::nullopt},
        {"0x2000200g", std::nullopt},
        {"-0x2000200", std::nullopt},
        {"0x 20002000", std::nullopt},
        {"none", std::nullopt},
    };
    // A volume is exactly eight hexadecimal digits with an optional 0x or 0X, and white space may
    // surround it. Seven or nine digits, a sign, a stray letter or a space after the prefix all
    // give nullopt.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.content);
        // The same device reads every case, so a volume remembered from the case before would fail
        // here.
        m_home.write(".local/state/bravik/device-volume", c.content);
        EXPECT_EQ(m_device.volume().read(), c.volume);
    }

    // Writing uses one fixed form whatever forms reading accepts: lower case, padded to eight
    // digits, with a newline.
    m_device.volume().write(0x0CCC0ABC);
    std::ifstream file(m_device.volumePath());
    const std::string written((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(written, "0x0ccc0abc\n");
    EXPECT_EQ(m_device.volume().read(), 0x0CCC0ABC);
    // Only write() is a request. The reads above and the changes made directly to the file leave
    // no line.
    EXPECT_EQ(requests(), std::vector<std::string>{"volume 0x0ccc0abc"});
}

TEST_F(SimulatedDeviceTest, RecordsEveryRequestWithItsTimeAndProcess) {
    m_device.vibrator().start();
    {
        // Both holds last until the end of this block. Locals are destroyed in reverse order, so
        // the sleep guard is released before the backlight.
        const auto held = m_device.backlight().request("07:30 Wake up");
        const auto awake = m_device.sleepGuard().hold("07:30 Wake up");
        m_device.vibrator().stop();
    }
    // The path contains a tab, which is also the journal's field separator, so the argument has to
    // come back whole.
    const auto player = m_device.sound().play("/sounds/with\ttab and space.oga");
    player->stop();
    player->play();
    // The motor is already off, yet this is recorded: the journal lists requests, not changes of
    // state.
    m_device.vibrator().stop();

    // The journal is read while the player is still alive, so nothing its destruction might record
    // belongs in this list.
    EXPECT_EQ(requests(), (std::vector<std::string>{
                              "vibrate on",
                              "backlight held",
                              "sleep held",
                              "vibrate off",
                              "sleep released",
                              "backlight released",
                              "play /sounds/with\ttab and space.oga",
                              "stop",
                              "play /sounds/with\ttab and space.oga",
                              "vibrate off",
                          }));
    const auto entries = journal();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].processId, getpid());
        EXPECT_GE(entries[i].time.count(), 0);
        if (i > 0) {
            // Neighbouring entries may share a time, so equality is allowed.
            EXPECT_GE(entries[i].time, entries[i - 1].time);
        }
    }
    // "stop" has no argument field at all.
    std::ifstream file(m_device.journalPath());
    std::string line;
    while (std::getline(file, line)) {
        // The second ending lets a line with an empty argument field into the block, where the
        // check then fails it.
        if (line.ends_with("stop") || line.ends_with("stop\t")) {
            EXPECT_TRUE(line.ends_with("\tstop")) << line;
        }
    }
}

TEST_F(SimulatedDeviceTest, SoundsRunForTheirLengthByTheClockAndGoBackToTheStart) {
    const auto player = m_device.sound().play("/a.oga");
    EXPECT_EQ(player->position(), milliseconds(0)) << "just begun";
    m_clock.advance(milliseconds(500));
    EXPECT_EQ(player->position(), milliseconds(500));
    m_clock.advance(milliseconds(699));
    // 1199 is the last position inside the sound; at 1200 it has ended and the position is 0
    // again.
    EXPECT_EQ(player->position(), milliseconds(1199));
    m_clock.advance(milliseconds(1));
    EXPECT_EQ(player->position(), milliseconds(0)) << "ended";
    // Playing again counts from this moment, so 100 ms later the position is 100 and not 1300.
    player->play();
    m_clock.advance(milliseconds(100));
    EXPECT_EQ(player->position(), milliseconds(100));
    player->stop();
    EXPECT_EQ(player->position(), milliseconds(0)) << "stopped";
}

TEST_F(SimulatedDeviceTest, LinesOfProcessesWritingAtOnceNeverMix) {
    constexpr int kProcesses = 4;
    constexpr int kLines = 400;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Each child opens the journal for itself, as separate programs would, so whole lines
            // cannot depend on a shared object.
            const DeviceJournal journal(m_device.journalPath());
            const std::string longPath = "/" + std::string(300, 'a' + static_cast<char>(p));
            for (int i = 0; i < kLines; ++i) {
                journal.record("play", longPath + std::to_string(i));
            }
            // Ends the child without running destructors or exit handlers. Otherwise it would
            // carry on with the parent's test and tear down the home that the parent still uses.
            _exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        // All children must have finished before the journal is read, or the count of 1600 entries
        // would be too early.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Every line parses, and each process's lines come whole and in order.
    std::map<long, int> next;
    const auto entries = journal();
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(kProcesses * kLines));
    for (const auto& entry : entries) {
        // Lines of different processes may interleave freely; only the order within one process is
        // fixed. A process seen for the first time starts at 0.
        const int index = next[entry.processId]++;
        // The slash and 300 letters make 301, so index 7 gives 302 characters and index 399 gives
        // 304. The length matters because "17" also ends with "7".
        ASSERT_EQ(entry.argument.size(), 301 + std::to_string(index).size()) << entry.argument;
        EXPECT_TRUE(entry.argument.ends_with(std::to_string(index)));
    }
    EXPECT_EQ(next.size(), static_cast<std::size_t>(kProcesses));
}

TEST_F(SimulatedDeviceTest, ReadingRefusesALineNotInTheJournalsForm) {
    // In turn: no event field, a time that is not a number, no final newline, an empty process
    // field, an empty event.
    const char* kBad[] = {"12\t34\n", "x\t34\tplay\t/a\n", "12\t34\tplay\t/a", "12\t\tstop\n",
                          "12\t34\t\n"};
    for (const char* content : kBad) {
        SCOPED_TRACE(content);
        m_home.write(".local/state/bravik/device.log", content);
        EXPECT_THROW(journal(), faults::Fault);
    }
}

TEST(DeviceKindTest, TheVariableWinsOverTheSetting) {
    const testsupport::TempHome home;
    platform::SettingsStore settings = platform::SettingsStore::openDefault();
    // A set variable decides alone, and only the exact lower-case word picks the simulated device.
    // With no variable, the setting counts only as a nonzero dword; strings and five-byte binary
    // values do not.
    const struct {
        std::optional<std::string> variable;
        std::optional<settings::Value> setting;
        DeviceKind kind;
    } kCases[] = {
        {std::nullopt, std::nullopt, DeviceKind::Linux},
        {std::nullopt, settings::Value::dword(0), DeviceKind::Linux},
        {std::nullopt, settings::Value::dword(1), DeviceKind::Simulated},
        {std::nullopt, settings::Value::dword(0x100), DeviceKind::Simulated},
        {std::nullopt, settings::Value::string("1"), DeviceKind::Linux},
        {std::nullopt, settings::Value::binary({1, 0, 0, 0, 0}), DeviceKind::Linux},
        {"simulated", std::nullopt, DeviceKind::Simulated},
        {"simulated", settings::Value::dword(0), DeviceKind::Simulated},
        {"linux", settings::Value::dword(1), DeviceKind::Linux},
        {"", settings::Value::dword(1), DeviceKind::Linux},
        {"Simulated", std::nullopt, DeviceKind::Linux},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.variable.value_or("(unset)"));
        SCOPED_TRACE(c.setting ? c.setting->type : 0);
        const testsupport::ScopedEnvironment variable(kDeviceVariable, c.variable);
        if (c.setting) {
            settings.write(settings::Hive::LocalMachine, settings::kBravikKey,
                           kSimulatedDeviceValue, *c.setting);
        } else if (settings.read(settings::Hive::LocalMachine, settings::kBravikKey,
                                 kSimulatedDeviceValue)) {
            // The store is shared by all cases, so a value left by an earlier case has to go
            // before a case that expects none.
            settings.deleteValue(settings::Hive::LocalMachine, settings::kBravikKey,
                                 kSimulatedDeviceValue);
        }
        EXPECT_EQ(selectDeviceKind(settings), c.kind);
    }
}

}  // namespace bravik::device
