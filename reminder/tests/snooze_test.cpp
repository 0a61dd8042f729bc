// snooze_test.cpp - the two time-outs, the snooze notification and clearing the pending snoozes
// of an alarm.
#include "reminder/snooze.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "common/faults.h"
#include "platform/notification_client.h"
#include "platform/settings_store.h"
#include "platform/wall_clock.h"
#include "testsupport/scoped_time_zone.h"
#include "testsupport/temp_home.h"

namespace bravik::reminder {
namespace {

using platform::LocalDateTime;
using settings::Hive;
using settings::Value;

// Runs the snooze code against a settings store and the notification list, with a clock that the
// tests set by hand. A test writes its time-outs with setSetting, moves m_now or m_fraction if it
// needs to, and lets a SnoozeService register or clear snoozes. It then checks the returned
// instant or count, and often what a separate NotificationClient lists afterwards. The start time
// lies just before an autumn clock change, so that local time and elapsed time disagree.
class SnoozeTest : public testing::Test {
protected:
    // An empty optional stands for a setting that is absent. The value is looked up first, so
    // deleteValue is called only for one that exists; on a fresh store there is nothing to delete.
    void setSetting(std::string_view name, const std::optional<Value>& value) {
        if (value) {
            m_settings.write(Hive::LocalMachine, settings::kBravikKey, name, *value);
        } else if (m_settings.read(Hive::LocalMachine, settings::kBravikKey, name)) {
            m_settings.deleteValue(Hive::LocalMachine, settings::kBravikKey, name);
        }
    }

    SnoozeService service(std::string commandLine) {
        // The clock lambda captures this and reads m_now and m_fraction at each call, so a change
        // made after the service was built still counts. The service must therefore not outlive
        // the fixture.
        return SnoozeService(m_settings, {"/opt/bravik/reminder", std::move(commandLine)},
                             platform::NotificationClient::defaultPath(), [this] {
                                 return std::chrono::system_clock::from_time_t(m_now) + m_fraction;
                             });
    }

    // Declared ahead of m_settings because members are built in order: the temporary home is in
    // place when openDefault runs, and is destroyed only after the store.
    testsupport::TempHome m_home;
    platform::SettingsStore m_settings = platform::SettingsStore::openDefault();
    // Berlin, where 2026-10-25 02:00-02:59 happens twice: 02:55 CEST (UTC+2), the first time.
    testsupport::ScopedTimeZone m_zone{"Europe/Berlin"};
    // The fields are taken as UTC: 00:55 UTC is 02:55 at UTC+2. Ten minutes later, at 01:05 UTC,
    // the clocks have gone back at 01:00 UTC and show 02:05.
    std::time_t m_now = platform::fieldsAsUtc({2026, 10, 25, 0, 55, 0});
    // The part of a second after m_now.
    std::chrono::milliseconds m_fraction{0};
};

}  // namespace

TEST_F(SnoozeTest, TimeoutsAreDwordsOfFourBytesElseTheirDefaults) {
    // One number is read in two units: 60000 is 60000 seconds of snooze but 60000 milliseconds,
    // one minute, of activity. Zero is a valid setting and does not bring back the default, and
    // 0xFFFFFFFF stays a large positive number. The type counts as well as the size: four bytes
    // stored as binary still give the defaults of 600 seconds and 300000 milliseconds.
    const struct {
        std::optional<Value> value;
        std::chrono::seconds snooze;
        std::chrono::milliseconds activity;
    } kCases[] = {
        {std::nullopt, std::chrono::seconds(600), std::chrono::milliseconds(300000)},
        {Value::dword(60000), std::chrono::seconds(60000), std::chrono::milliseconds(60000)},
        {Value::dword(0), std::chrono::seconds(0), std::chrono::milliseconds(0)},
        {Value::dword(0xFFFFFFFF), std::chrono::seconds(0xFFFFFFFF),
         std::chrono::milliseconds(0xFFFFFFFF)},
        {Value::string("60"), std::chrono::seconds(600), std::chrono::milliseconds(300000)},
        {Value::binary({60, 0, 0, 0, 0, 0, 0, 0}), std::chrono::seconds(600),
         std::chrono::milliseconds(300000)},
        {Value::binary({60, 0, 0, 0}), std::chrono::seconds(600),
         std::chrono::milliseconds(300000)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.value ? c.value->data.size() : 0);
        setSetting(settings::kSnoozeTimeout, c.value);
        setSetting(settings::kActivityTimeout, c.value);
        EXPECT_EQ(snoozeTimeout(m_settings), c.snooze);
        EXPECT_EQ(activityTimeout(m_settings), c.activity);
    }
}

TEST_F(SnoozeTest, ASnoozeInTheMiddleOfASecondEndsAtTheNextWholeSecond) {
    // No setting is written here, so the default of 600 seconds applies. The end is rounded up:
    // one millisecond past m_now gives m_now + 600.001 s, hence m_now + 601, while an exact second
    // stays at 600. A snooze is thus never shorter than its time-out.
    const struct {
        std::chrono::milliseconds fraction;
        std::time_t start;
    } kCases[] = {
        {std::chrono::milliseconds(0), m_now + 600},
        {std::chrono::milliseconds(1), m_now + 601},
        {std::chrono::milliseconds(700), m_now + 601},
        {std::chrono::milliseconds(999), m_now + 601},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fraction.count());
        m_fraction = c.fraction;
        EXPECT_EQ(service("-ns").registerSnooze(), c.start);
    }
}

TEST_F(SnoozeTest, ASnoozeStartsTheServiceAndAServiceThatCannotStartLosesNothing) {
    int starts = 0;
    const auto make = [&](std::function<void()> start) {
        return SnoozeService(
            m_settings, {"/opt/bravik/reminder", "-ns"},
            platform::NotificationClient::defaultPath(),
            [this] { return std::chrono::system_clock::from_time_t(m_now); }, std::move(start));
    };
    make([&] { ++starts; }).registerSnooze();
    EXPECT_EQ(starts, 1);
    // The fault thrown by the start callback must not leave registerSnooze.
    EXPECT_NO_THROW(make([] { throw faults::W32Fault::fromSystemError(ENOENT); }).registerSnooze());
    // Both snoozes are listed, the one whose start failed included. They share time, program and
    // command line, so equal entries are not merged into one.
    EXPECT_EQ(platform::NotificationClient().list().size(), 2u);
}

TEST_F(SnoozeTest, RegistersTheRunAgainAfterTheSnoozeTimeoutAsAnInstant) {
    const std::string commandLine = "-t \"7:00 AM\" \"/home/u/Bravik Tasks/Alarm 1.task\"";
    // Ten minutes later the clocks have gone back: the alarm rings at 02:05 CET, the second
    // 02:05 of the night, not at the first one (which has passed) nor at 03:05.
    EXPECT_EQ(service(commandLine).registerSnooze(), m_now + 600);
    setSetting(settings::kSnoozeTimeout, Value::dword(0));
    // A time-out of zero registers the snooze for the present instant instead of skipping it.
    EXPECT_EQ(service(commandLine).registerSnooze(), m_now);
    // Snoozed at 01:55 CET on the night the clocks go forward, it rings at 03:05 CEST.
    setSetting(settings::kSnoozeTimeout, Value::dword(600));
    // 00:55 UTC is 01:55 CET. The clocks jump from 02:00 to 03:00 at 01:00 UTC, so 600 seconds
    // later they show 03:05. From here on m_now is the March instant, which the first expected row
    // below relies on.
    m_now = platform::fieldsAsUtc({2026, 3, 29, 0, 55, 0});
    EXPECT_EQ(service(commandLine).registerSnooze(), m_now + 600);

    const auto entries = platform::NotificationClient().list();
    ASSERT_EQ(entries.size(), 3u);
    // The rows follow the firing instant, not the order of registration or the local time: 02:55
    // CEST (00:55 UTC) comes before 02:05 CET (01:05 UTC), though it was registered later.
    const struct {
        LocalDateTime start;
        std::time_t fires;
    } kExpected[] = {
        {{2026, 3, 29, 3, 5, 0}, m_now + 600},
        {{2026, 10, 25, 2, 55, 0}, platform::fieldsAsUtc({2026, 10, 25, 0, 55, 0})},
        {{2026, 10, 25, 2, 5, 0}, platform::fieldsAsUtc({2026, 10, 25, 1, 5, 0})},
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].start, kExpected[i].start);
        // The local start alone cannot tell the two 02:05 of that night apart; the instant can,
        // being 01:05 UTC and not 00:05 UTC.
        EXPECT_EQ(platform::firingInstant(entries[i]), kExpected[i].fires);
        EXPECT_EQ(entries[i].trigger, platform::TriggerType::Time);
        EXPECT_EQ(entries[i].program, "/opt/bravik/reminder");
        // The command line comes back unchanged, with the quotes that keep the path with its space
        // one argument.
        EXPECT_EQ(entries[i].commandLine, commandLine);
    }
}

TEST_F(SnoozeTest, AStartClearsOnlyThePendingSnoozesOfItsOwnAlarm) {
    platform::NotificationClient client;
    const LocalDateTime at{2026, 3, 30, 7, 10, 0};
    // Splits into three arguments: -t, 07:00 and the path with its space. The requoted form below
    // places its quotes elsewhere but yields the same three, so it belongs to the same alarm.
    const std::string mine = "-t 07:00 \"/home/u/Bravik Tasks/A.task\"";
    const auto own = client.addTime(at, "/opt/bravik/reminder", mine);
    // The same arguments written another way, and the program in another case.
    const auto requoted =
        client.addTime(at, "/opt/bravik/reminder", "\"-t\" 07:00 /home/u/Bravik\" Tasks/A.task\"");
    const auto otherCase = client.addTime(at, "/OPT/bravik/Reminder", mine);
    const auto otherAlarm =
        client.addTime(at, "/opt/bravik/reminder", "-t 07:05 \"/home/u/Bravik Tasks/B.task\"");
    const auto otherProgram = client.addTime(at, "/opt/bravik/bravikm", mine);
    // Same program and arguments, but fired by an event instead of a time: it is no pending snooze
    // and has to survive.
    const auto event = client.addEvent(platform::kClockChangedEvent, "/opt/bravik/reminder", mine);

    // The three removed are own, requoted and otherCase.
    EXPECT_EQ(service(mine).removePendingSnoozes(), 3);
    std::vector<std::int64_t> left;
    for (const auto& entry : client.list()) {
        left.push_back(entry.handle);
    }
    // Comparing handles shows which entries stayed, not just how many.
    EXPECT_EQ(left, (std::vector<std::int64_t>{otherAlarm, otherProgram, event}));
    EXPECT_EQ(service(mine).removePendingSnoozes(), 0);
    (void)own;
    (void)requoted;
    (void)otherCase;
}

}  // namespace bravik::reminder
