// alarm_window_test.cpp - the alarm window driven with keys as a user would, offscreen, on the
// simulated device with hand-driven timers; and its painting.
#include "reminder/alarm_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTest>
#include <functional>

#include "common/faults.h"
#include "device/sim/simulated_device.h"
#include "platform/notification_client.h"
#include "platform/settings_store.h"
#include "reminder/tests/manual_timers.h"
#include "resources/reminder_ids.h"
#include "resources/reminder_resources.h"
#include "testsupport/temp_home.h"
#include "ui/soft_key_bar.h"
#include "ui/testing/scripted_message_boxes.h"
#include "ui/theme_scheme.h"

namespace bravik::reminder {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Lines = std::vector<std::string>;
using Side = ui::SoftKeyBar::Side;

// The sound expected when the task cannot be loaded and so names none of its own.
constexpr const char* kSeededClockSound =
    "/usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga";
// 2026-12-15 07:00 UTC.
constexpr std::time_t kNow = 1'797'318'000;

// A device whose screen saver cannot be asked, as without a session bus.
class NoBacklightDevice final : public device::Device {
public:
    // Only a reference is kept, so the inner device must outlive this one. Everything but the
    // backlight is passed on to it, which keeps the sound and volume requests in the journal that
    // the tests read.
    explicit NoBacklightDevice(device::Device& inner) : m_inner(inner) {}
    device::SoundOutput& sound() override { return m_inner.sound(); }
    device::DeviceVolume& volume() override { return m_inner.volume(); }
    device::Vibrator& vibrator() override { return m_inner.vibrator(); }
    device::Backlight& backlight() override { return m_missing; }
    device::SleepGuard& sleepGuard() override { return m_inner.sleepGuard(); }

private:
    class Missing final : public device::Backlight {
    public:
        // The fault comes from the request, not from backlight(), so it reaches the window at the
        // moment it asks for the screen to be held.
        std::unique_ptr<device::BacklightRequirement> request(const std::string&) override {
            throw faults::COMFault(faults::kGenericFailure, "D-Bus", "no session bus");
        }
    };
    device::Device& m_inner;
    Missing m_missing;
};

// Each test works on its own temporary home, with a clock that stands still and timers that move
// only in advance(). What the window asked of the device is read back from the device's journal,
// and what it registered from the notification database.
class AlarmWindowTest : public ::testing::Test {
protected:
    // This body runs after all members are built, so the volume file is written when the device
    // already exists. It only has to be there before open(), which is why a test may write another
    // volume first.
    AlarmWindowTest() {
        m_home.write(".local/state/bravik/device-volume", "0x80008000\n");
        // One byte is enough: the tests look for the play line in the journal, not for real audio.
        m_home.write("sounds/ring.oga", "x");
        m_home.write("Alarm 1.task",
                     "<task appname=\"reminder\" cmd=\"-t $(Time) $(Taskpath)\">"
                     "<reminder sound=\"" +
                         soundFile() +
                         "\" volume=\"100\"><message>Wake up</message>"
                         "</reminder></task>");
    }

    std::string soundFile() const { return m_home.file("sounds/ring.oga"); }
    std::string taskFile() const { return m_home.file("Alarm 1.task"); }

    // Each call replaces m_services, so the tests that open several windows let one go before they
    // open the next. Without a device the simulated one is used, and without a task path the
    // fixture's alarm.
    std::unique_ptr<AlarmWindow> open(bool noSnooze = false, device::Device* device = nullptr,
                                      std::optional<std::string> taskPath = {}) {
        m_services.emplace(AlarmServices{m_settings, device ? *device : m_device, m_timers,
                                         m_snooze, m_home.file("sounds"), m_home.file("tone.wav"),
                                         m_theme});
        CreationParameters parameters;
        parameters.taskPath = taskPath ? *taskPath : taskFile();
        parameters.noSnooze = noSnooze;
        auto window = std::make_unique<AlarmWindow>(*m_services, "7:00 AM Alarm 1", parameters);
        window->show();
        return window;
    }

    // A click is a press and a release, and both matter: a press alone scrolls the message, the
    // release silences the alarm. Queued events are then processed, so the caller sees the
    // finished result.
    static void press(AlarmWindow& window, Qt::Key key) {
        QTest::keyClick(window.content(), key);
        QCoreApplication::processEvents();
    }

    // The timers fire inside the first call; the second lets Qt deliver what they queued before a
    // test looks at the window.
    void advance(milliseconds time) {
        m_timers.advance(time);
        QCoreApplication::processEvents();
    }

    // Every hold and release of the sleep guard so far.
    Lines sleepEvents() const {
        // This reads the journal from its beginning each time and leaves m_seen alone, so it can
        // be mixed freely with newRequests().
        Lines lines;
        for (const auto& entry : device::readDeviceJournal(m_device.journalPath())) {
            if (entry.event == "sleep") {
                lines.push_back(entry.event + " " + entry.argument);
            }
        }
        return lines;
    }

    std::vector<platform::NotificationEntry> snoozes() const {
        // A new client is opened on the same path for each call, so the list shows what is stored
        // at that moment.
        return platform::NotificationClient(m_notifications).list();
    }

    // The requests recorded since the last call, but for the sleep hold (sleepEvents()).
    Lines newRequests() {
        const auto entries = device::readDeviceJournal(m_device.journalPath());
        Lines lines;
        for (std::size_t i = m_seen; i < entries.size(); ++i) {
            // Sleep entries are left out here but still count towards m_seen, since m_seen is an
            // index into the whole journal. With entries "sleep held", "backlight held" and "stop"
            // the result has two lines and m_seen becomes 3.
            if (entries[i].event == "sleep") {
                continue;
            }
            lines.push_back(entries[i].argument.empty()
                                ? entries[i].event
                                : entries[i].event + " " + entries[i].argument);
        }
        m_seen = entries.size();
        return lines;
    }

    // Members are built in this order and destroyed in reverse. The home comes first because the
    // default locations and the paths further down depend on it, and the resources come before
    // anything that shows text.
    testsupport::TempHome m_home;
    resources::ScopedResourceModule m_resources{resources::reminderResources()};
    ui::testing::ScriptedMessageBoxes m_boxes;
    ui::ScopedMessageBoxes m_scopedBoxes{m_boxes};
    platform::SettingsStore m_settings = platform::SettingsStore::openDefault();
    ui::HomeTheme m_theme{m_settings};
    std::string m_notifications = platform::NotificationClient::defaultPath();
    // The path is quoted because "Alarm 1.task" contains a space. The tests expect this exact text
    // in the registered entry, and it must be declared before m_snooze, which takes a copy.
    std::string m_commandLine = "-t \"7:00 AM\" \"" + m_home.file("Alarm 1.task") + "\"";
    // The clock always gives kNow, so the instant of an entry can be checked exactly. No
    // startService is passed, so registering only writes the entry.
    SnoozeService m_snooze{
        m_settings, {"/opt/bravik/reminder", m_commandLine}, m_notifications, [] {
            return std::chrono::system_clock::from_time_t(kNow);
        }};
    // Declared before the device, which is built on these timers.
    ManualTimers m_timers;
    device::SimulatedDevice m_device{m_timers, device::SimulatedDevice::defaultFolder(),
                                     milliseconds(1200)};
    // Optional because the services can be put together only in open(), once the test has chosen
    // its device.
    std::optional<AlarmServices> m_services;
    std::size_t m_seen = 0;
};

}  // namespace

TEST_F(AlarmWindowTest, ShowsTheAlarmWithDismissAndSnoozeAndRings) {
    const auto window = open();
    EXPECT_EQ(window->windowTitle(), "7:00 AM Alarm 1");
    EXPECT_EQ(window->message(), "Wake up");
    EXPECT_EQ(window->softKeys().text(Side::Left), "Dismiss");
    EXPECT_EQ(window->softKeys().text(Side::Right), "Snooze");
    EXPECT_FALSE(window->picture().isNull());
    // The order is part of the check: the screen is held and the volume set before the sound
    // starts.
    EXPECT_EQ(newRequests(), (Lines{"backlight held", "volume 0x80008000", "play " + soundFile()}));
}

TEST_F(AlarmWindowTest, AKeySilencesTheAlarmAndTheCountdownEndsInASnooze) {
    const auto window = open();
    // Drops the requests made by opening, so the next call shows only what the key caused.
    newRequests();
    press(*window, Qt::Key_Space);
    // The hold for the ringing is given up with the sound, and a new one is taken for the
    // countdown.
    EXPECT_EQ(newRequests(), (Lines{"backlight released", "stop", "backlight held"}));
    EXPECT_EQ(window->countdown(), 5);
    EXPECT_EQ(window->softKeys().text(Side::Left), "Dismiss - 5");
    EXPECT_EQ(window->softKeys().text(Side::Right), "") << "Snooze is hidden";

    // The countdown drops by one every 5 s: 4 after 5 s, 1 after 20 s, and at 25 s the window
    // closes with a snooze.
    advance(seconds(5));
    EXPECT_EQ(window->softKeys().text(Side::Left), "Dismiss - 4");
    // Further keys change nothing: the countdown is not started again.
    press(*window, Qt::Key_A);
    EXPECT_EQ(window->countdown(), 4);
    for (const char* label : {"Dismiss - 3", "Dismiss - 2", "Dismiss - 1"}) {
        advance(seconds(5));
        EXPECT_EQ(window->softKeys().text(Side::Left), label);
        EXPECT_TRUE(window->isVisible());
    }
    // Twenty seconds have passed and the label reads 1. The entry must appear with the last step,
    // not when the countdown starts.
    EXPECT_TRUE(snoozes().empty());
    advance(seconds(5));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->snoozeRequested());
    const auto entries = snoozes();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].program, "/opt/bravik/reminder");
    EXPECT_EQ(entries[0].commandLine, m_commandLine);
    // No snooze time-out is written by this test, so the default of 600 s applies. kNow is a whole
    // second, so nothing is rounded.
    EXPECT_EQ(entries[0].exactInstant, kNow + 600);
}

TEST_F(AlarmWindowTest, DismissDuringTheCountdownEndsTheAlarmWithoutASnooze) {
    const auto window = open();
    press(*window, Qt::Key_Return);
    // Three steps of 5 s take the countdown from 5 to 2.
    advance(seconds(15));
    ASSERT_EQ(window->softKeys().text(Side::Left), "Dismiss - 2");
    press(*window, Qt::Key_F1);
    EXPECT_FALSE(window->isVisible());
    // Only 10 s of the countdown were left, so a timer still running after the dismissal would
    // have registered a snooze within these 30 s.
    advance(seconds(30));
    EXPECT_FALSE(window->snoozeRequested());
    EXPECT_TRUE(snoozes().empty());
}

TEST_F(AlarmWindowTest, SnoozeEndsTheAlarmAndGivesTheVolumeBack) {
    // Replaces the fixture's volume before the window opens, with a value that differs from the
    // one the alarm sets, so that giving it back shows in the journal.
    m_home.write(".local/state/bravik/device-volume", "0x20002000\n");
    auto window = open();
    newRequests();
    press(*window, Qt::Key_F2);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(newRequests(), (Lines{"backlight released", "stop"}));
    // Closing the window only stops the sound and frees the screen; the old volume is set again
    // when the window object is destroyed.
    window.reset();
    EXPECT_EQ(newRequests(), (Lines{"volume 0x20002000"}));
    ASSERT_EQ(snoozes().size(), 1u);
    EXPECT_EQ(snoozes()[0].commandLine, m_commandLine);
}

// F2 is included because the right soft key has no label here, yet pressing it must still dismiss.
// A countdown of 0 shows that the key closed the window directly instead of starting one.
TEST_F(AlarmWindowTest, WithoutSnoozeEveryKeyDismisses) {
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_F1, Qt::Key_F2}) {
        SCOPED_TRACE(static_cast<int>(key));
        const auto window = open(true);
        EXPECT_EQ(window->softKeys().text(Side::Left), "Dismiss");
        EXPECT_EQ(window->softKeys().text(Side::Right), "");
        press(*window, key);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->countdown(), 0);
        EXPECT_FALSE(window->snoozeRequested());
    }
    EXPECT_TRUE(snoozes().empty()) << "a test alarm never rings again";
}

// The time-out only ends the noise. The window stays with both soft keys and no countdown, and a
// later key still starts the countdown from 5.
TEST_F(AlarmWindowTest, TheActivityTimeoutSilencesTheAlarmAndLeavesTheWindowOpen) {
    m_settings.write(settings::Hive::LocalMachine, settings::kBravikKey, settings::kActivityTimeout,
                     settings::Value::dword(60000));
    const auto window = open();
    // One millisecond short of the 60000 set above. The requests up to here are dropped, so the
    // next step shows the time-out alone.
    advance(milliseconds(59999));
    newRequests();
    advance(milliseconds(1));
    Lines requests = newRequests();
    // The sound repeats, and a repeat may fall on the same millisecond as the time-out. Only the
    // stop matters here.
    std::erase_if(requests, [](const std::string& line) { return line.starts_with("play "); });
    EXPECT_EQ(requests, Lines{"stop"});
    advance(std::chrono::minutes(10));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->message(), "Wake up");
    EXPECT_EQ(window->softKeys().text(Side::Left), "Dismiss");
    EXPECT_EQ(window->softKeys().text(Side::Right), "Snooze");
    press(*window, Qt::Key_Space);
    EXPECT_EQ(window->countdown(), 5);
}

// Every way an alarm can end must release the hold exactly once. An end without a release would
// keep the machine awake after the alarm, so a new way of ending belongs in the table below.
TEST_F(AlarmWindowTest, TheMachineIsKeptAwakeWhileTheAlarmRingsAndReleasedHoweverItEnds) {
    m_settings.write(settings::Hive::LocalMachine, settings::kBravikKey, settings::kActivityTimeout,
                     settings::Value::dword(60000));
    using End = std::function<void(AlarmWindow&)>;
    const auto key = [](Qt::Key k) -> End {
        return [k](AlarmWindow& window) { press(window, k); };
    };
    // An empty end stands for a window that is destroyed while it still rings.
    struct Case {
        const char* name;
        bool noSnooze;
        End end;
    };
    const Case cases[] = {
        {"Dismiss", false, key(Qt::Key_F1)},
        {"Snooze", false, key(Qt::Key_F2)},
        // The countdown to a snooze is silent.
        {"a key starts the countdown", false, key(Qt::Key_Space)},
        {"a key of a test alarm", true, key(Qt::Key_Space)},
        {"the activity timeout", false, [this](AlarmWindow&) { advance(milliseconds(1)); }},
        // What an ending signal does.
        {"a signal", false,
         [](AlarmWindow& window) {
             window.dismiss();
             QCoreApplication::processEvents();
         }},
        {"the window goes while it rings", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The journal keeps growing over the cases, so each one looks only at the entries added
        // after this count.
        const std::size_t before = sleepEvents().size();
        const auto since = [&] {
            const Lines all = sleepEvents();
            return Lines(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        };
        auto window = open(c.noSnooze);
        // The alarm still rings at this point, and the hold must still be there. The activity
        // time-out case needs just the one millisecond that is left until 60000.
        advance(milliseconds(59999));
        EXPECT_EQ(since(), Lines{"sleep held"});
        if (c.end) {
            c.end(*window);
            EXPECT_EQ(since(), (Lines{"sleep held", "sleep released"}));
        }
        // For the case without an end this is what releases the hold. For the others it shows that
        // destroying the window does not release it a second time.
        window.reset();
        EXPECT_EQ(since(), (Lines{"sleep held", "sleep released"}));
    }
}

TEST_F(AlarmWindowTest, ATaskThatCannotBeLoadedShowsMessage201AndRingsTheClockSound) {
    const std::string missing = m_home.file("Gone.task");
    // The null device selects the simulated one; the path names a file that was never written.
    const auto window = open(false, nullptr, missing);
    const std::string message = window->message().toStdString();
    EXPECT_TRUE(message.starts_with("Can't load task '" + missing + "'\n")) << message;
    EXPECT_GT(message.size(), missing.size() + 18) << "the failure's text follows";
    // There is no volume line, because the volume would have come from the task. The alarm still
    // rings, so a lost task file does not make it silent.
    EXPECT_EQ(newRequests(), (Lines{"backlight held", std::string("play ") + kSeededClockSound}));
    EXPECT_EQ(window->softKeys().text(Side::Right), "Snooze");
}

TEST_F(AlarmWindowTest, ASnoozeThatCannotBeRegisteredShowsMessage204) {
    // The empty program makes registerSnooze throw ENOENT before it opens the database. The
    // command line is left as usual, so the program alone causes the failure.
    const SnoozeService nowhere(m_settings, {"", m_commandLine}, m_notifications,
                                [] { return std::chrono::system_clock::from_time_t(kNow); });
    // The services are built by hand because open() would pass the fixture's working m_snooze.
    m_services.emplace(AlarmServices{m_settings, m_device, m_timers, nowhere, "", "", m_theme});
    AlarmWindow window(*m_services, "x", {taskFile(), false});
    window.show();
    press(window, Qt::Key_F2);
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    EXPECT_FALSE(m_boxes.shown()[0].hadParent);
    EXPECT_EQ(m_boxes.shown()[0].icon, ui::MessageIcon::Error);
    // The second part is the text of the same fault that registerSnooze throws, so the user reads
    // the cause below the headline.
    EXPECT_EQ(
        m_boxes.shown()[0].text,
        "Can't snooze alarm\n" + faults::faultText(faults::W32Fault::fromSystemError(ENOENT)));
    EXPECT_TRUE(snoozes().empty());
}

TEST_F(AlarmWindowTest, AMissingScreenSaverNeverKeepsTheAlarmFromRinging) {
    // Declared before the window, so it is destroyed after it.
    NoBacklightDevice device(m_device);
    const auto window = open(false, &device);
    EXPECT_EQ(window->message(), "Wake up");
    // The backlight line is missing because the request threw before it reached the simulated
    // device. The volume and the sound follow as usual.
    EXPECT_EQ(newRequests(), (Lines{"volume 0x80008000", "play " + soundFile()}));
    // The countdown asks for the screen again, and this second failure must not stop it either.
    press(*window, Qt::Key_Space);
    EXPECT_EQ(window->countdown(), 5);
}

TEST_F(AlarmWindowTest, NewSystemColoursAreTakenAtOnce) {
    // Without a home-screen scheme the window is in the system's colours.
    m_settings.deleteKey(settings::Hive::CurrentUser, ui::kHomeKey);
    const auto window = open();
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, QColor(0x10, 0x20, 0x30));
    window->setPalette(palette);
    // The window is already open, so the new palette has to be taken from the change itself. White
    // cannot get any lighter, so the picture becomes the grey 0xE0 instead.
    EXPECT_EQ(window->colours().alert.rgb(), qRgb(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(window->colours().picture.rgb(), qRgb(0xE0, 0xE0, 0xE0));
    EXPECT_EQ(window->colours().text.rgb(), qRgb(0x10, 0x20, 0x30));
}

// The scheme's alert colour is the background and the picture follows it; the message keeps the
// system's text colour. A scheme without an alert colour, or a broken one, leaves the system's.
TEST_F(AlarmWindowTest, TheSchemesAlertColourIsTheBackground) {
    struct Case {
        const char* name;
        const char* scheme;
        std::optional<QColor> alert;
    };
    // An empty alert means that the window's own palette colour is expected. The first scheme also
    // sets a red window text, which must have no effect on the message.
    const Case cases[] = {
        {"alert colour", R"(<home><scheme><color name="COLOR_ALERTWINDOW" value="#203040"/>
             <color name="COLOR_WINDOWTEXT" value="#FF0000"/></scheme></home>)",
         QColor(0x20, 0x30, 0x40)},
        {"no alert colour", R"(<home><scheme><color name="COLOR_WINDOW" value="#203040"/>
             </scheme></home>)",
         std::nullopt},
        {"malformed", "<home><scheme>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_home.write("theme/home.xml", c.scheme);
        m_settings.write(settings::Hive::CurrentUser, ui::kHomeKey, ui::kSchemeValue,
                         settings::Value::string(m_home.file("theme/home.xml")));
        m_settings.write(settings::Hive::CurrentUser, ui::kHomeKey, ui::kColorSchemeValue,
                         settings::Value::string(""));
        // The theme object is older than these settings, so it has to load them before the window
        // opens.
        m_theme.loadTheme();
        const auto window = open();
        const QPalette& palette = window->palette();
        const QColor alert = c.alert.value_or(palette.color(QPalette::Active, QPalette::Window));
        EXPECT_EQ(window->colours().alert, alert);
        // The picture's colour is always derived from the background in use, whether that came
        // from the scheme or from the system.
        EXPECT_EQ(window->colours().picture, pictureColour(alert));
        EXPECT_EQ(window->colours().text, palette.color(QPalette::Active, QPalette::WindowText));
        window->close();
    }
}

TEST_F(AlarmWindowTest, WithoutItsSoftKeyMenuTheWindowIsNotCreated) {
    // Resources whose menu 100 is missing, as in a broken satellite.
    const resources::ResourceData broken{
        "<resources><string id=\"150\" name=\"CannotCreateMainWindow\">Cannot create main "
        "window</string></resources>",
        {}};
    // Takes the place of the fixture's resources until the test ends. It holds the string for the
    // failure but no menu, so the expected text can still be loaded.
    const resources::ScopedResourceModule module(broken);
    m_services.emplace(AlarmServices{m_settings, m_device, m_timers, m_snooze, "", "", m_theme});
    try {
        AlarmWindow window(*m_services, "x", {taskFile(), false});
        ADD_FAILURE() << "created";
    } catch (const faults::Fault& fault) {
        EXPECT_EQ(faults::faultText(fault), "Cannot create main window");
    }
    // The constructor must fail before it asks for the screen, the volume or the sound. Otherwise
    // a window that nobody can see would leave an alarm ringing.
    EXPECT_EQ(newRequests(), Lines{}) << "nothing rang";
}

TEST(AlarmLookTest, ThePictureIsALighterShadeOfTheBackground) {
    // Each channel gains 0x20 and stops at 0xFF: 0x80 becomes 0xA0, 0xDF becomes 0xFF, and 0xF0 is
    // cut to 0xFF. The two lightest greys have no room left to look different, so they give 0xE0.
    // For 0xF7 that is neither a sum nor a difference of 0x20.
    const struct {
        QRgb alert;
        QRgb picture;
    } kCases[] = {
        {qRgb(0xFF, 0xFF, 0xFF), qRgb(0xE0, 0xE0, 0xE0)},
        {qRgb(0xF0, 0xF0, 0xF0), qRgb(0xFF, 0xFF, 0xFF)},
        {qRgb(0x00, 0x00, 0x80), qRgb(0x20, 0x20, 0xA0)},
        {qRgb(0xF7, 0xF7, 0xF7), qRgb(0xE0, 0xE0, 0xE0)},
        {qRgb(0xE0, 0x10, 0xDF), qRgb(0xFF, 0x30, 0xFF)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(QColor(c.alert).name().toStdString());
        EXPECT_EQ(pictureColour(QColor(c.alert)).rgb(), c.picture);
    }
}

TEST(AlarmLookTest, ThePictureIsCentredOrAtTheEdge) {
    // The free space is halved and never goes below 0. The picture is 100 wide, so a width of 240
    // gives (240 - 100) / 2 = 70, 101 gives 0 because the half pixel is dropped, and 99 gives 0
    // instead of a negative place.
    const struct {
        QSize client;
        QPoint at;
    } kCases[] = {
        {{240, 290}, {70, 88}}, {{101, 114}, {0, 0}}, {{99, 300}, {0, 93}},
        {{300, 50}, {100, 0}},  {{100, 113}, {0, 0}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.client.width());
        EXPECT_EQ(picturePosition(c.client), c.at);
    }
}

TEST(AlarmLookTest, PaintsThePictureInTwoColoursAndTheMessageCentredAndWrapped) {
    resources::ScopedResourceModule module(resources::reminderResources());
    const QImage picture =
        loadAlarmPicture(module.module().picture(resources::ids::reminder::kAlarmClock));
    ASSERT_EQ(picture.size(), QSize(kPictureWidth, kPictureHeight));
    // Three clearly different colours, so that a single pixel tells whether it is background,
    // picture or text.
    const AlarmColours colours{QColor(0, 0, 0x80), QColor(0x20, 0x20, 0xA0), QColor(Qt::yellow)};

    const auto paint = [&](const QSize& size, const QString& message) {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        paintAlarm(painter, size, colours, picture, message);
        return image;
    };
    // The bounds of the message's pixels, in the text colour.
    const auto textBounds = [&](const QImage& image) {
        QRect bounds;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Only pixels in the full text colour count; the blended edges of smooth letters
                // are left out, so the bounds can be slightly smaller than the text. Without a
                // match the rectangle stays invalid, which means that nothing was written.
                if (image.pixel(x, y) == colours.text.rgb()) {
                    bounds |= QRect(x, y, 1, 1);
                }
            }
        }
        return bounds;
    };

    // In this size the picture lies at 70, 88, as the position test shows. The pixels below are
    // given as that corner plus a place inside the picture.
    const QImage plain = paint({240, 290}, QString());
    EXPECT_EQ(plain.pixel(0, 0), colours.alert.rgb());
    // The clock's handle bar is ink, the picture's corner is background.
    EXPECT_EQ(plain.pixel(70 + 50, 88 + 6), colours.picture.rgb());
    EXPECT_EQ(plain.pixel(70 + 1, 88 + 1), colours.alert.rgb());
    EXPECT_FALSE(textBounds(plain).isValid());

    const QImage shortMessage = paint({240, 290}, "Wake up");
    const QRect one = textBounds(shortMessage);
    ASSERT_TRUE(one.isValid());
    // The window's centre is at 120, 145. The bounds follow the letters' ink, which is not
    // symmetrical, so a few pixels are allowed.
    EXPECT_NEAR(one.center().x(), 120, 3);
    EXPECT_NEAR(one.center().y(), 145, 4);

    const QImage longMessage =
        paint({240, 290},
              "Lunch with the team at the Italian place on the corner of Market "
              "Street; bring the quarterly figures and the signed contract.");
    const QRect many = textBounds(longMessage);
    // Wrapping has to keep the margin on both sides, and the block of lines stays centred on the
    // same height as a single line.
    EXPECT_GE(many.left(), kMessageMargin);
    EXPECT_LE(many.right(), 240 - kMessageMargin);
    EXPECT_GT(many.height(), 3 * one.height()) << "wrapped into several lines";
    EXPECT_NEAR(many.center().y(), 145, 4);
}

}  // namespace bravik::reminder

namespace bravik::reminder {

TEST_F(AlarmWindowTest, AMessageLongerThanTheWindowScrollsToItsLastWords) {
    // The markers differ at both ends, and the repeated sentence makes the text far taller than
    // the window, so there is something to scroll.
    std::string text = "FIRST";
    while (text.size() < 2000) {
        text += " Take the blue folder, the keys and the train tickets.";
    }
    text += " LAST";
    // Overwrites the fixture's alarm before open() loads it.
    m_home.write("Alarm 1.task", "<task><reminder sound=\"" + soundFile() + "\"><message>" + text +
                                     "</message></reminder></task>");
    const auto window = open();
    window->resize(240, 320);
    QCoreApplication::processEvents();
    // The reference picture, taken before any key.
    const QImage top = window->content()->grab().toImage();
    // A press alone scrolls; the release silences the alarm, as any key's does.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    // sendEvent delivers the press alone and at once, where press() would add the release and so
    // start the countdown.
    QCoreApplication::sendEvent(window->content(), &end);
    QCoreApplication::processEvents();
    const QImage bottom = window->content()->grab().toImage();
    EXPECT_NE(top, bottom) << "the message did not move";
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QCoreApplication::sendEvent(window->content(), &home);
    // The whole content must match the first picture again, so Home goes back to the very top and
    // nothing else has changed on the way.
    EXPECT_EQ(window->content()->grab().toImage(), top);
    EXPECT_EQ(window->countdown(), 0) << "a press silenced the alarm";
}

TEST(AlarmLookTest, LongMessagesShrinkThenStartAtTheTopAndRightToLeftTextAlignsRight) {
    const AlarmColours colours{QColor(0, 0, 0x80), QColor(0x20, 0x20, 0xA0), QColor(Qt::yellow)};
    // The bounds of the text's pixels in the rows from..to (all rows when to is 0).
    const auto textBounds = [&](const QSize& size, const QString& message, int from = 0,
                                int to = 0) {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        // The empty picture leaves only the background and the text, so the bounds depend on the
        // message alone.
        paintAlarm(painter, size, colours, QImage(), message);
        painter.end();
        QRect bounds;
        for (int y = from; y < (to ? to : image.height()); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == colours.text.rgb()) {
                    bounds |= QRect(x, y, 1, 1);
                }
            }
        }
        return bounds;
    };
    QString longText = "FIRST";
    while (longText.size() < 2000) {
        longText += " Take the blue folder, the keys and the train tickets.";
    }
    const QSize window(240, 290);
    // A text that does not fit starts at the top. Centred, it would lose its first lines above the
    // window's edge.
    EXPECT_LT(textBounds(window, longText).top(), 5) << "the first words are not at the top";
    // A painter on an image draws with the application's font.
    const int needed = alarmHeight(QFont(), window.width(), longText);
    // Confirms that this text really is too tall for the window; otherwise the check above would
    // say nothing about long messages.
    EXPECT_GT(needed, window.height());
    EXPECT_LT(textBounds({240, needed}, longText).bottom(), needed) << "the last words fit";

    // A path without spaces wraps inside itself instead of running out of the window.
    const QRect path = textBounds(window, "/home/user/" + QString(120, 'x') + ".oga");
    // The run of 120 letters has no place to break, so only a wrap inside the word keeps it within
    // the margins.
    EXPECT_GE(path.left(), kMessageMargin);
    EXPECT_LE(path.right(), 240 - kMessageMargin);
    EXPECT_GT(path.height(), 40) << "not wrapped";

    // Several lines and a short last paragraph: it lies at the right for Hebrew, at the left
    // for English.
    const struct {
        const char* name;
        QString text;
        bool atRight;
    } kCases[] = {
        {"Hebrew",
         QString::fromUtf8("\u05DC\u05E7\u05D5\u05DD \u05DC\u05E2\u05D1\u05D5\u05D3\u05D4! ")
                 .repeated(6) +
             QString::fromUtf8("\n\u05DC\u05E7\u05D5\u05DD"),
         true},
        {"English", QString("Wake up now! ").repeated(12) + "\nUp", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const QRect all = textBounds(window, c.text);
        // The lowest seven rows of the text, which belong to its last line; the end row is not
        // included, hence the + 1.
        const QRect lastLine = textBounds(window, c.text, all.bottom() - 6, all.bottom() + 1);
        // The offset below means something only for a short line, since a full one has nearly the
        // same centre on either side.
        ASSERT_LT(lastLine.width(), all.width() / 2) << "the last line is not short";
        const int offset = lastLine.center().x() - all.center().x();
        if (c.atRight) {
            EXPECT_GT(offset, all.width() / 4);
        } else {
            EXPECT_LT(offset, -all.width() / 4);
        }
    }
}

}  // namespace bravik::reminder
