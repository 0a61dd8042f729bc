// alerting_test.cpp - what an alarm asks of the device for each ring type, volume and failure,
// read from the simulated device's journal, with its timers on a hand-driven clock.
#include "reminder/alerting.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "common/faults.h"
#include "common/file_descriptor.h"
#include "device/sim/simulated_device.h"
#include "editing/clock_sound.h"
#include "platform/settings_store.h"
#include "platform/user_folders.h"
#include "reminder/reminder_element.h"
#include "reminder/tests/manual_timers.h"
#include "resources/reminder_resources.h"
#include "testsupport/temp_home.h"

namespace bravik::reminder {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using taskdoc::Reminder;
using Lines = std::vector<std::string>;

// The sound expected from tests that leave the clock sound setting untouched; a test that writes
// its own setting must not expect this path.
constexpr const char* kSeededClockSound =
    "/usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga";

// The defaults give a plain ring: no vibration, no delay, full volume. A sound of std::nullopt
// means the alarm has no sound at all, which differs from a blank string: that one still sets the
// volume and then plays nothing.
Reminder ring(std::optional<std::string> sound, Reminder::Vibration vibration = {},
              seconds delay = seconds(0), unsigned volume = 100) {
    Reminder reminder;
    reminder.sound = std::move(sound);
    reminder.vibration = vibration;
    reminder.ringDelay = delay;
    reminder.volume = volume;
    return reminder;
}

// A sound output that cannot make players, as on a machine without a media backend.
class BrokenSoundDevice final : public device::Device {
public:
    // Keeps a reference, so the inner device must outlive this one. Everything but the sound is
    // forwarded, so requests to those parts still land in the inner device's journal.
    explicit BrokenSoundDevice(device::Device& inner) : m_inner(inner) {}
    device::SoundOutput& sound() override { return m_broken; }
    device::DeviceVolume& volume() override { return m_inner.volume(); }
    device::Vibrator& vibrator() override { return m_inner.vibrator(); }
    device::Backlight& backlight() override { return m_inner.backlight(); }
    device::SleepGuard& sleepGuard() override { return m_inner.sleepGuard(); }

private:
    class Broken final : public device::SoundOutput {
    public:
        std::unique_ptr<device::MediaPlayer> play(const std::string&) override {
            // Fails before any player exists, so the alerting meets an exception here and not a
            // player whose error() has to be asked.
            throw faults::COMFault(faults::kGenericFailure, "Qt Multimedia", "no backend");
        }
    };
    device::Device& m_inner;
    Broken m_broken;
};

// Players of the given files report that they cannot play them, as Qt's player does when it
// has no audio output or cannot decode a file.
class FailingPlayersDevice final : public device::Device {
public:
    // The sound output is fetched from the inner device once, here, and wrapped; the set of
    // failing paths is fixed for the device's lifetime.
    FailingPlayersDevice(device::Device& inner, std::set<std::string> failing)
        : m_inner(inner), m_sound(inner.sound(), std::move(failing)) {}
    device::SoundOutput& sound() override { return m_sound; }
    device::DeviceVolume& volume() override { return m_inner.volume(); }
    device::Vibrator& vibrator() override { return m_inner.vibrator(); }
    device::Backlight& backlight() override { return m_inner.backlight(); }
    device::SleepGuard& sleepGuard() override { return m_inner.sleepGuard(); }

private:
    class Player final : public device::MediaPlayer {
    public:
        Player(std::unique_ptr<device::MediaPlayer> inner, bool fails)
            : m_inner(std::move(inner)), m_fails(fails) {}
        void play() override { m_inner->play(); }
        void stop() override { m_inner->stop(); }
        milliseconds position() const override { return m_inner->position(); }
        // The failure can be seen only by asking: play() itself raises nothing. That is why an
        // alarm starts normally with such a player and turns to the next sound later.
        std::string error() const override { return m_fails ? "Could not open the file" : ""; }

    private:
        std::unique_ptr<device::MediaPlayer> m_inner;
        bool m_fails;
    };
    class Sound final : public device::SoundOutput {
    public:
        Sound(device::SoundOutput& inner, std::set<std::string> failing)
            : m_inner(inner), m_failing(std::move(failing)) {}
        std::unique_ptr<device::MediaPlayer> play(const std::string& path) override {
            // The inner output is asked to play even for a failing path, so the journal holds a
            // "play" line for each sound that was tried. Paths are matched as exact strings;
            // another spelling of the same file would not fail.
            return std::make_unique<Player>(m_inner.play(path), m_failing.contains(path));
        }

    private:
        device::SoundOutput& m_inner;
        std::set<std::string> m_failing;
    };
    device::Device& m_inner;
    Sound m_sound;
};

// A machine without a vibrator: starting it fails as the rumble vibrator's does.
class NoVibratorDevice final : public device::Device {
public:
    explicit NoVibratorDevice(device::Device& inner) : m_inner(inner) {}
    device::SoundOutput& sound() override { return m_inner.sound(); }
    device::DeviceVolume& volume() override { return m_inner.volume(); }
    device::Vibrator& vibrator() override { return m_missing; }
    device::Backlight& backlight() override { return m_inner.backlight(); }
    device::SleepGuard& sleepGuard() override { return m_inner.sleepGuard(); }

private:
    class Missing final : public device::Vibrator {
    public:
        // Throws without writing to the journal, so no "vibrate on" line is to be expected from
        // this device.
        void start() override { throw faults::W32Fault::fromSystemError(ENODEV); }
        // Does nothing, so stopping a vibrator that never started raises no second fault.
        void stop() override {}
    };
    device::Device& m_inner;
    Missing m_missing;
};

// Holds one alarm at a time on a simulated device. A test starts it with startAlarm or
// startAlarmOn, moves m_timers by hand, compares newRequests with the expected journal lines, and
// calls endAlarm before starting another. No real time passes.
class AlertingTest : public testing::Test {
protected:
    // Sets the common starting point: both volume channels at 0x8000, and two regular files to
    // ring. Their text content is enough because the simulated player does not decode them.
    AlertingTest() {
        setDeviceVolume("0x80008000\n");
        m_home.write("sounds/ring.oga", "not really a sound");
        m_home.write("share/alarm-tone.wav", "not really a tone");
    }

    // Writes the file that the simulated device takes its volume from. Used before an alarm it
    // sets the volume to be saved; used during one it acts as the user changing the volume; text
    // that is not a number acts as a device without a readable volume.
    void setDeviceVolume(const std::string& content) {
        m_home.write(".local/state/bravik/device-volume", content);
    }

    void setClockSound(const std::string& value) {
        m_settings.write(settings::Hive::CurrentUser, editing::kClockSoundKey,
                         editing::kClockSoundValue, settings::Value::string(value));
    }

    std::string soundFile() const { return m_home.file("sounds/ring.oga"); }
    std::string alarmTone() const { return m_home.file("share/alarm-tone.wav"); }

    void startAlarm(const std::optional<Reminder>& reminder) { startAlarmOn(m_device, reminder); }

    // The device is used by the keeper and the alerting until endAlarm, so a device local to a
    // test or loop must outlive that call. Starting again without endAlarm would destroy the
    // keeper while the previous alerting still relies on it.
    void startAlarmOn(device::Device& device, const std::optional<Reminder>& reminder) {
        m_keeper.emplace(device.volume());
        m_alerting.emplace(device, m_timers, *m_keeper, m_settings, m_home.file("sounds"),
                           alarmTone(), "07:00 Alarm");
        // Set before start, because a sound can already fail there. Tests that run several alarms
        // with messages clear m_message in between, so that a text left by one case cannot pass
        // for the next one's.
        m_alerting->setMessageHandler([this](const std::string& message) { m_message = message; });
        // This dereferences m_alerting, so the clock must not be moved onto an alarm timer once
        // endAlarm has emptied it.
        m_timers.setHandler([this](TimerId id) { m_alerting->handleTimer(id); });
        m_alerting->start(reminder, m_message);
    }

    // The window's end: the alerting stops, then the volume is given back.
    void endAlarm() {
        m_alerting->stop();
        m_alerting.reset();
        m_keeper.reset();
    }

    // The requests recorded since the last call, as "event argument"; the sleep hold, which
    // spans the whole alarm, is the alarm window's test's.
    Lines newRequests() {
        // Reads the whole journal again on each call and returns the part after m_seen. Calling it
        // without using the result is how tests drop lines they do not care about, such as those
        // of endAlarm. An entry without an argument gives the bare event, such as "stop".
        const auto entries = device::readDeviceJournal(m_device.journalPath());
        Lines lines;
        for (std::size_t i = m_seen; i < entries.size(); ++i) {
            const auto& entry = entries[i];
            if (entry.event == "sleep") {
                continue;
            }
            lines.push_back(entry.argument.empty() ? entry.event
                                                   : entry.event + " " + entry.argument);
        }
        // Counts journal entries, the skipped sleep ones included, because it is an index into the
        // journal and not into the returned lines.
        m_seen = entries.size();
        return lines;
    }

    // Declared first so that the temporary home is in place before the settings store and the
    // device's default folder are looked up; in the other order they would not lie in it. m_timers
    // likewise has to precede m_device, which takes it.
    testsupport::TempHome m_home;
    resources::ScopedResourceModule m_resources{resources::reminderResources()};
    platform::SettingsStore m_settings = platform::SettingsStore::openDefault();
    ManualTimers m_timers;
    // The last argument is how long a simulated sound lasts, here 1.2 s, which decides when the
    // loop's "play" lines appear.
    device::SimulatedDevice m_device{m_timers, device::SimulatedDevice::defaultFolder(),
                                     milliseconds(1200)};
    // Declared before m_alerting, so that it is destroyed after it even when a test ends without
    // endAlarm.
    std::optional<VolumeKeeper> m_keeper;
    std::optional<Alerting> m_alerting;
    std::string m_message;
    std::size_t m_seen = 0;
};

// Drops both "backlight held" and "backlight released". Tests that advance past 45 s need this,
// since the release then falls among the lines they compare.
Lines withoutBacklight(const Lines& lines) {
    Lines kept;
    for (const auto& line : lines) {
        if (!line.starts_with("backlight")) {
            kept.push_back(line);
        }
    }
    return kept;
}

}  // namespace

TEST_F(AlertingTest, EachRingTypeAsksTheDeviceForWhatItSays) {
    using V = Reminder::Vibration;
    const std::string file = soundFile();
    const Lines rings = {"volume 0x80008000", "play " + file};
    // VibrateThenRing without a delay vibrates and rings at once; with a delay, even the volume is
    // left alone until the vibration ends. afterDelay is compared only for cases with a delay, so
    // the empty lists of the others state nothing.
    const struct {
        const char* name;
        Reminder reminder;
        Lines atStart;
        Lines afterDelay;
    } kCases[] = {
        {"Ring", ring(file), {"backlight held", "volume 0x80008000", "play " + file}, {}},
        {"Ring and Vibrate",
         ring(file, V::VibrateThenRing),
         {"backlight held", "vibrate on", "volume 0x80008000", "play " + file},
         {}},
        {"Vibrate", ring(std::nullopt, V::VibrateOnly), {"backlight held", "vibrate on"}, {}},
        {"Vibrate 3 sec. then Ring",
         ring(file, V::VibrateThenRing, seconds(3)),
         {"backlight held", "vibrate on"},
         {"vibrate off", "volume 0x80008000", "play " + file}},
        {"Vibrate 5 sec. then Ring",
         ring(file, V::VibrateThenRing, seconds(5)),
         {"backlight held", "vibrate on"},
         {"vibrate off", "volume 0x80008000", "play " + file}},
        {"Vibrate 10 sec. then Ring",
         ring(file, V::VibrateThenRing, seconds(10)),
         {"backlight held", "vibrate on"},
         {"vibrate off", "volume 0x80008000", "play " + file}},
        {"Vibrate 30 sec. then Ring",
         ring(file, V::VibrateThenRing, seconds(30)),
         {"backlight held", "vibrate on"},
         {"vibrate off", "volume 0x80008000", "play " + file}},
        {"Vibrate 1 min. then Ring",
         ring(file, V::VibrateThenRing, seconds(60)),
         {"backlight held", "vibrate on"},
         {"vibrate off", "volume 0x80008000", "play " + file}},
        {"Silent", ring(std::nullopt), {"backlight held"}, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        startAlarm(c.reminder);
        EXPECT_EQ(newRequests(), c.atStart);
        EXPECT_EQ(m_message, "");
        if (c.reminder.ringDelay.count() > 0) {
            // Stops one millisecond short to pin the delay from both sides. For the one minute
            // case this is 59999 ms, which passes the backlight's release at 45 s, hence the
            // filter.
            m_timers.advance(c.reminder.ringDelay - milliseconds(1));
            EXPECT_EQ(withoutBacklight(newRequests()), Lines{}) << "still vibrating first";
            m_timers.advance(milliseconds(1));
            EXPECT_EQ(withoutBacklight(newRequests()), c.afterDelay);
            // The delay timer must fire once only; left running, it would start the ringing again
            // after another delay.
            EXPECT_FALSE(m_timers.isActive(TimerId::RingDelay));
        }
        endAlarm();
        // Drops what ending the alarm wrote, so the next case's first lines are its own.
        newRequests();
    }
}

TEST_F(AlertingTest, TheVolumeAttributeIsAPercentOfTheDeviceVolume) {
    // The percentage applies to each 16-bit channel: 50 gives 0x8000 * 50 / 100 = 0x4000, and 10
    // gives 32768 * 10 / 100 = 3276 = 0x0ccc, rounded down. A value below 10 is raised to 10, so 0
    // still rings audibly; an absent, unreadable or too large value counts as 100.
    const struct {
        const char* attribute;
        const char* volume;
    } kCases[] = {
        {"", "0x80008000"},
        {" volume=\"150\"", "0x80008000"},
        {" volume=\"abc\"", "0x80008000"},
        {" volume=\"50\"", "0x40004000"},
        {" volume=\"10\"", "0x0ccc0ccc"},
        {" volume=\"0\"", "0x0ccc0ccc"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.attribute);
        // The reminder is loaded from a task file here and not built with ring(), so the reading
        // of the attribute's text is covered along with the arithmetic.
        m_home.write("Alarm.task", std::string("<task appname=\"reminder\"><reminder sound=\"") +
                                       soundFile() + "\"" + c.attribute +
                                       "><message>Wake up</message></reminder></task>");
        startAlarm(loadReminderElement(m_home.file("Alarm.task")));
        EXPECT_EQ(newRequests(), (Lines{"backlight held", std::string("volume ") + c.volume,
                                        "play " + soundFile()}));
        EXPECT_EQ(m_message, "Wake up");
        endAlarm();
        m_message.clear();
        newRequests();
    }
}

TEST_F(AlertingTest, IncreasingVolumeRisesByATwentiethOfTheTargetEachSecondUpToIt) {
    startAlarm(ring(soundFile(), {}, seconds(0), Reminder::kIncreasingVolume));
    EXPECT_EQ(newRequests(), (Lines{"backlight held", "volume 0x0ccc0ccc", "play " + soundFile()}));
    // 0x8000 / 20 = 0x0666: 18 steps end 8 short of the target, the 19th is clamped to it.
    Lines expected;
    // The ramp begins at 10 percent, so step 1 gives 0x0ccc + 0x0666 = 0x1332 and step 18 gives
    // 0x7ff8. The shift binds tighter than the bitwise or, so the same channel value lands in both
    // halves: 0x13321332.
    for (unsigned step = 1; step <= 18; ++step) {
        const unsigned channel = 0x0CCC + step * 0x0666;
        expected.push_back("volume " + device::formatVolume(channel | channel << 16));
    }
    expected.push_back("volume 0x80008000");
    for (int second = 0; second < 19; ++second) {
        m_timers.advance(milliseconds(1000));
        newRequests();
    }
    // Goes back to just after the start's own entries, so that the whole ramp is read in one
    // piece. The starting volume lies before this point and is therefore not in the expected list.
    m_seen = 3;
    Lines volumes;
    for (const auto& line : newRequests()) {
        if (line.starts_with("volume")) {
            volumes.push_back(line);
        }
    }
    EXPECT_EQ(volumes, expected);
    // Reaching the target ends the ramp. If its timer went on, it would keep overwriting a volume
    // the user sets later.
    EXPECT_FALSE(m_timers.isActive(TimerId::VolumeRamp));
    m_timers.advance(seconds(5));
    for (const auto& line : withoutBacklight(newRequests())) {
        EXPECT_TRUE(line.starts_with("play ")) << "only the loop's restarts: " << line;
    }
}

TEST_F(AlertingTest, TheRampGoesOnFromAVolumeTheUserSet) {
    startAlarm(ring(soundFile(), {}, seconds(0), Reminder::kIncreasingVolume));
    newRequests();
    // The two channels differ on purpose. Each rises by a twentieth of the target, 0x0666, from
    // where it stands now: 0x7000 becomes 0x7666 and 0x1000 becomes 0x1666. A ramp that counted
    // from its own last value would give 0x13321332 instead.
    setDeviceVolume("0x70001000");
    m_timers.advance(milliseconds(1000));
    // No "play" line is due yet, since the sound lasts 1.2 s and only 1 s has passed.
    EXPECT_EQ(withoutBacklight(newRequests()), (Lines{"volume 0x76661666"}));
}

TEST_F(AlertingTest, OverrideRingsAtTheMaximumAndTheSavedVolumeComesBack) {
    // With the override the percentage is taken of full scale, whatever the device is set to:
    // 0xffff * 50 / 100 = 0x7fff. Without it the device's own volume counts: 0x2000 * 50 / 100 =
    // 0x1000. A percentage of a muted device stays 0, so that alarm makes no sound and, with
    // nothing changed, writes no volume at its end.
    const struct {
        const char* device;
        bool override;
        unsigned percent;
        Lines atStart;
        Lines atEnd;
    } kCases[] = {
        {"0x20002000", true, 50, {"volume 0x7fff7fff"}, {"volume 0x20002000"}},
        {"0x20002000", false, 50, {"volume 0x10001000"}, {"volume 0x20002000"}},
        // A muted device: the override still rings, and the mute comes back.
        {"0x00000000", true, 100, {"volume 0xffffffff"}, {"volume 0x00000000"}},
        {"0x00000000", false, 100, {"volume 0x00000000"}, {}},
        // No volume to read (no mixer): the device volume is left alone.
        {"unreadable", true, 100, {}, {}},
        {"unreadable", false, 100, {}, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.device) + (c.override ? " override" : ""));
        // Has to come before the start, because the value found then is the one that is given
        // back.
        setDeviceVolume(c.device);
        Reminder reminder = ring(soundFile(), {}, seconds(0), c.percent);
        reminder.systemOverride = c.override;
        startAlarm(reminder);
        Lines expected = {"backlight held"};
        expected.insert(expected.end(), c.atStart.begin(), c.atStart.end());
        expected.push_back("play " + soundFile());
        EXPECT_EQ(newRequests(), expected);
        endAlarm();
        // The sound stops before the volume comes back; the other way round, the alarm would ring
        // on for a moment at the restored volume.
        Lines end = {"backlight released", "stop"};
        end.insert(end.end(), c.atEnd.begin(), c.atEnd.end());
        EXPECT_EQ(newRequests(), end);
    }
}

TEST_F(AlertingTest, ASoundThatCannotBePlayedRingsTheClockSoundWithMessage202) {
    std::filesystem::create_directories(m_home.file("sounds/folder.oga"));
    // Asserted because without the FIFO this case would meet a file that does not exist and fail
    // with a misleading reason.
    ASSERT_EQ(mkfifo(m_home.file("sounds/fifo.oga").c_str(), 0600), 0);
    // The link's target is relative to its own folder, so it points at itself and can never be
    // resolved.
    std::filesystem::create_symlink("loop.oga", m_home.file("sounds/loop.oga"));
    const struct {
        std::string sound;
        const char* reason;
    } kCases[] = {
        {m_home.file("sounds/missing.oga"), "No such file or directory"},
        {m_home.file("sounds/folder.oga"), "Is a directory"},
        // Opening a FIFO for reading would wait for a writer: the window would never show.
        {m_home.file("sounds/fifo.oga"), "Not a regular file"},
        {m_home.file("sounds/loop.oga"), "Too many levels of symbolic links"},
        {soundFile() + "/ring.oga", "Not a directory"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sound);
        Reminder reminder = ring(c.sound);
        reminder.message = "Wake up";
        startAlarm(reminder);
        // The reminder's own message stays on top, followed by an empty line, the heading, and the
        // path with its reason.
        EXPECT_EQ(m_message, "Wake up\n\nCan't perform task\n" + c.sound + ": " + c.reason);
        // The clock sound stands in for the alarm's sound and takes over its volume, so a volume
        // line is expected here, unlike for an alarm without a reminder.
        EXPECT_EQ(newRequests(), (Lines{"backlight held", "volume 0x80008000",
                                        std::string("play ") + kSeededClockSound}));
        endAlarm();
        m_message.clear();
        newRequests();
    }
}

TEST_F(AlertingTest, TheReasonIsInTheLanguageOfTheResources) {
    // The satellites are copied next to the programs, where the tests run too.
    resources::ScopedResourceModule german(resources::reminderResources(),
                                           files::folderOf(platform::modulePath()) + "/reminder");
    ASSERT_TRUE(german.module().loadSatellite(0x0407));
    startAlarm(ring(m_home.file("sounds/missing.oga")));
    // Both the heading and the system's reason are translated. The reminder has no message, so the
    // text starts with the heading and not with an empty line.
    EXPECT_EQ(m_message, "Aufgabe kann nicht ausgeführt werden\n" +
                             m_home.file("sounds/missing.oga") +
                             ": Datei oder Verzeichnis nicht gefunden");
}

TEST_F(AlertingTest, ABlankSoundSetsTheVolumeAndPlaysNothing) {
    // Blanks count as a sound that was given, so the volume is set, yet nothing is looked up:
    // neither the clock sound nor an error message may follow.
    Reminder reminder = ring("   ");
    reminder.message = "   ";
    startAlarm(reminder);
    EXPECT_EQ(newRequests(), (Lines{"backlight held", "volume 0x80008000"}));
    EXPECT_EQ(m_message, "") << "a blank message adds nothing";
    // With no player there is nothing to restart.
    EXPECT_FALSE(m_timers.isActive(TimerId::Loop));
}

TEST_F(AlertingTest, ASoundRemovedDuringTheVibrateFirstPhaseGivesTheClockSoundSilently) {
    Reminder reminder = ring(soundFile(), Reminder::Vibration::VibrateThenRing, seconds(5));
    reminder.message = "Wake up";
    startAlarm(reminder);
    // Removed after the start, so the file is found at first and lost only when the ringing is
    // due. Removed earlier, it would also put the failure into the message.
    std::filesystem::remove(soundFile());
    newRequests();
    m_timers.advance(seconds(5));
    EXPECT_EQ(newRequests(), (Lines{"vibrate off", "volume 0x80008000",
                                    std::string("play ") + kSeededClockSound}));
    EXPECT_EQ(m_message, "Wake up");
}

TEST_F(AlertingTest, WithoutAReminderTheClockSoundRingsAndWithoutThatTheAlarmTone) {
    m_home.write("sounds/bell.oga", "a bell");
    const std::string tone = "play " + alarmTone();
    // The order matters: a case without a setting leaves the stored value alone, so "seeded" has
    // to run before the first case that writes one. A bare name is looked up in the sounds folder,
    // and whatever cannot be played falls through to the alarm tone.
    const struct {
        const char* name;
        std::optional<settings::Value> setting;
        Lines requests;
    } kCases[] = {
        {"seeded", std::nullopt, {"backlight held", std::string("play ") + kSeededClockSound}},
        {"vibrate", settings::Value::string("*Vibrate*"), {"backlight held", "vibrate on"}},
        {"a name",
         settings::Value::string("bell.oga"),
         {"backlight held", "play " + m_home.file("sounds/bell.oga")}},
        {"none", settings::Value::string("*none*"), {"backlight held", tone}},
        {"empty", settings::Value::string(""), {"backlight held", tone}},
        {"a number", settings::Value::dword(5), {"backlight held", tone}},
        {"a missing file", settings::Value::string("gone.oga"), {"backlight held", tone}},
        {"a folder", settings::Value::string("/"), {"backlight held", tone}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.setting) {
            m_settings.write(settings::Hive::CurrentUser, editing::kClockSoundKey,
                             editing::kClockSoundValue, *c.setting);
        }
        startAlarm(std::nullopt);
        // The volume percentage belongs to a reminder, so without one no volume line may appear.
        EXPECT_EQ(newRequests(), c.requests) << "the device volume stays as it is";
        EXPECT_EQ(m_message, "");
        endAlarm();
        newRequests();
    }
    // Comes last because it removes the whole key. A deleted key leads to the tone, whereas the
    // untouched initial setting leads to the seeded sound.
    m_settings.deleteKey(settings::Hive::CurrentUser, editing::kClockSoundKey);
    startAlarm(std::nullopt);
    EXPECT_EQ(newRequests(), (Lines{"backlight held", tone})) << "no clock sound key";
}

TEST_F(AlertingTest, AVibratingClockSoundWithoutAVibratorRingsTheTone) {
    // Written in lower case here and with a capital in the table above: the marker's case makes no
    // difference.
    setClockSound("*vibrate*");
    NoVibratorDevice device(m_device);
    startAlarmOn(device, std::nullopt);
    EXPECT_EQ(newRequests(), (Lines{"backlight held", "play " + alarmTone()}));
}

TEST_F(AlertingTest, APlayerThatCannotBeMadeFailsTheClockSoundToo) {
    BrokenSoundDevice broken(m_device);
    // Every path throws on this device, so the fallback to the clock sound fails as well and the
    // fault leaves start(). The message must have been set before that, since the window still has
    // to say why nothing rings.
    EXPECT_THROW(startAlarmOn(broken, ring(soundFile())), faults::COMFault);
    // Built with the same arguments as the thrown one, so the check does not depend on how a fault
    // is worded.
    const faults::COMFault expected(faults::kGenericFailure, "Qt Multimedia", "no backend");
    EXPECT_EQ(m_message, "Can't perform task\n" + faults::faultText(expected));
    EXPECT_FALSE(m_timers.isActive(TimerId::Loop));
}

TEST_F(AlertingTest, APlayerThatReportsAnErrorIsShownAndTheNextSoundRings) {
    // Given as a full path so that the setting, the failing set and the expected lines all hold
    // the same string.
    const std::string clockSound = m_home.file("sounds/bell.oga");
    m_home.write("sounds/bell.oga", "a bell");
    setClockSound(clockSound);
    // The sounds are tried in the order alarm sound, clock sound, alarm tone. Each new failure
    // replaces the one shown before, so with two failing sounds only the clock sound's reason
    // remains.
    const struct {
        const char* name;
        std::set<std::string> failing;
        Lines requests;
        std::string message;
        bool looping;
    } kCases[] = {
        {"the alarm's sound",
         {soundFile()},
         {"play " + soundFile(), "play " + clockSound},
         soundFile() + ": Could not open the file",
         true},
        {"the alarm's sound and the clock sound",
         {soundFile(), clockSound},
         {"play " + soundFile(), "play " + clockSound, "play " + alarmTone()},
         clockSound + ": Could not open the file",
         true},
        // No audio output at all: every player fails; the last one's failure stays shown.
        {"every sound",
         {soundFile(), clockSound, alarmTone()},
         {"play " + soundFile(), "play " + clockSound, "play " + alarmTone()},
         alarmTone() + ": Could not open the file",
         false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        FailingPlayersDevice device(m_device, c.failing);
        Reminder reminder = ring(soundFile());
        reminder.message = "Wake up";
        startAlarmOn(device, reminder);
        // A player's error is not noticed during the start, so at this point the message is still
        // the reminder's alone.
        EXPECT_EQ(m_message, "Wake up");
        // Long enough for all three sounds to be tried one after the other.
        m_timers.advance(seconds(2));
        EXPECT_EQ(m_message, "Wake up\n\nCan't perform task\n" + c.message);
        Lines plays = newRequests();
        std::erase_if(plays, [](const std::string& line) { return !line.starts_with("play "); });
        // A player that works loops on.
        if (c.looping) {
            // The last sound may have been restarted within the 2 s, so the repeats are cut off
            // and only the order of the first attempts is compared.
            ASSERT_GE(plays.size(), c.requests.size());
            plays.resize(c.requests.size());
        }
        EXPECT_EQ(plays, c.requests);
        EXPECT_EQ(m_timers.isActive(TimerId::Loop), c.looping);
        endAlarm();
        m_message.clear();
        newRequests();
    }
}

TEST_F(AlertingTest, TheLoopRestartsAnEndedSoundAtMostTwiceASecond) {
    // An ended sound is noticed at the next half-second tick. One of 300 ms is restarted at every
    // tick, giving 11 plays with the first; one of 1200 ms ends between ticks and waits until 1.5
    // s, and its fifth play would start at 6 s, past the window.
    const struct {
        milliseconds length;
        int plays;
    } kCases[] = {
        {milliseconds(300), 11},  // at 0, 0.5, 1, ... 5 s
        {milliseconds(1200), 4},  // at 0, 1.5, 3, 4.5 s
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.length.count());
        // Uses the same folder as m_device, so newRequests finds this device's requests in the
        // journal it already reads.
        device::SimulatedDevice device(m_timers, device::SimulatedDevice::defaultFolder(),
                                       c.length);
        startAlarmOn(device, ring(soundFile()));
        m_timers.advance(seconds(5));
        int plays = 0;
        for (const auto& line : newRequests()) {
            plays += line.starts_with("play ") ? 1 : 0;
        }
        EXPECT_EQ(plays, c.plays);
        endAlarm();
        newRequests();
    }
}

TEST_F(AlertingTest, TheActivityTimeoutSilencesTheAlarm) {
    // Written before the start so that the alarm finds it; the value is in milliseconds, as the
    // timer's period below shows.
    m_settings.write(settings::Hive::LocalMachine, settings::kBravikKey, settings::kActivityTimeout,
                     settings::Value::dword(60000));
    // Vibrates and rings together, so the timeout has to silence both.
    startAlarm(ring(soundFile(), Reminder::Vibration::VibrateThenRing));
    newRequests();
    EXPECT_EQ(m_timers.period(TimerId::Activity), milliseconds(60000));
    m_timers.advance(milliseconds(59999));
    // The sound restarts every 1.5 s and the backlight's release is filtered out, so the last line
    // left is a restart.
    EXPECT_EQ(withoutBacklight(newRequests()).back(), "play " + soundFile()) << "still ringing";
    m_timers.advance(milliseconds(1));
    Lines requests = newRequests();
    // The loop's 40th restart is due at 60 s too, so a "play" line may come before the stop.
    std::erase_if(requests, [](const std::string& line) { return line.starts_with("play "); });
    // No volume line appears: silencing leaves the volume as it is, and it comes back only when
    // the keeper goes. The backlight was already released at 45 s.
    EXPECT_EQ(requests, (Lines{"vibrate off", "stop"}));
    for (const TimerId id : {TimerId::Activity, TimerId::Loop, TimerId::RingDelay}) {
        EXPECT_FALSE(m_timers.isActive(id)) << static_cast<int>(id);
    }
    // The window's end stops the alarm again after a timeout, so a second stop must be harmless.
    m_alerting->stop();
    EXPECT_EQ(newRequests(), Lines{}) << "stopping again asks for nothing";
}

TEST_F(AlertingTest, TheBacklightIsReleasedEvery45Seconds) {
    // A silent alarm writes nothing but backlight lines, so no filter is needed.
    startAlarm(ring(std::nullopt));
    EXPECT_EQ(newRequests(), Lines{"backlight held"});
    m_timers.advance(milliseconds(44999));
    EXPECT_TRUE(m_alerting->holdsBacklight());
    m_timers.advance(milliseconds(1));
    EXPECT_EQ(newRequests(), Lines{"backlight released"});
    m_timers.advance(seconds(10));
    // Asked for at 55 s, the light goes out at 90 s and not at 100 s: the 45 s timer runs on from
    // the start and is not restarted by a request, so a hold can be shorter than 45 s.
    m_alerting->requestBacklight();
    EXPECT_EQ(newRequests(), Lines{"backlight held"});
    m_timers.advance(seconds(35));
    EXPECT_EQ(newRequests(), Lines{"backlight released"});
}

}  // namespace bravik::reminder
