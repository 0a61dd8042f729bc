// snooze_test.cpp - the two time-outs, the snooze notification and clearing the pending snoozes
// of an alarm.
#include "reminder/snooze.h"

#include <gtest/gtest.h>

#include "platform/notification_client.h"
#include "platform/settings_store.h"
#include "testsupport/temp_home.h"

namespace bravik::reminder {
namespace {

using platform::LocalDateTime;
using settings::Hive;
using settings::Value;

class SnoozeTest : public testing::Test {
protected:
    void setSetting(std::string_view name, const std::optional<Value>& value) {
        if (value) {
            m_settings.write(Hive::LocalMachine, settings::kBravikKey, name, *value);
        } else if (m_settings.read(Hive::LocalMachine, settings::kBravikKey, name)) {
            m_settings.deleteValue(Hive::LocalMachine, settings::kBravikKey, name);
        }
    }

    SnoozeService service(std::string commandLine) {
        return SnoozeService(m_settings, {"/opt/bravik/reminder", std::move(commandLine)},
                             platform::NotificationClient::defaultPath(), [this] { return m_now; });
    }

    testsupport::TempHome m_home;
    platform::SettingsStore m_settings = platform::SettingsStore::openDefault();
    LocalDateTime m_now{2026, 3, 29, 23, 55, 0};
};

}  // namespace

TEST_F(SnoozeTest, TimeoutsAreDwordsOfFourBytesElseTheirDefaults) {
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

TEST_F(SnoozeTest, AddsSecondsOnTheCalendar) {
    const struct {
        LocalDateTime from;
        long long seconds;
        LocalDateTime to;
    } kCases[] = {
        {{2026, 3, 29, 23, 55, 0}, 600, {2026, 3, 30, 0, 5, 0}},
        {{2026, 12, 31, 23, 59, 59}, 1, {2027, 1, 1, 0, 0, 0}},
        // 2024 is a leap year, 2100 is not.
        {{2024, 2, 28, 23, 0, 0}, 3600, {2024, 2, 29, 0, 0, 0}},
        {{2100, 2, 28, 23, 0, 0}, 3600, {2100, 3, 1, 0, 0, 0}},
        {{2026, 5, 1, 7, 0, 0}, 0, {2026, 5, 1, 7, 0, 0}},
        {{2026, 5, 1, 7, 0, 0}, 0xFFFFFFFFLL, {2162, 6, 7, 13, 28, 15}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(platform::formatLocalDateTime(c.from) + " + " + std::to_string(c.seconds));
        EXPECT_EQ(addSeconds(c.from, std::chrono::seconds(c.seconds)), c.to);
    }
}

TEST_F(SnoozeTest, RegistersTheRunAgainAfterTheSnoozeTimeout) {
    const std::string commandLine = "-t \"7:00 AM\" \"/home/u/Bravik Tasks/Alarm 1.task\"";
    EXPECT_EQ(service(commandLine).registerSnooze(), (LocalDateTime{2026, 3, 30, 0, 5, 0}));
    setSetting(settings::kSnoozeTimeout, Value::dword(0));
    EXPECT_EQ(service(commandLine).registerSnooze(), m_now);

    const auto entries = platform::NotificationClient().list();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].start, m_now);
    EXPECT_EQ(entries[1].start, (LocalDateTime{2026, 3, 30, 0, 5, 0}));
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.trigger, platform::TriggerType::Time);
        EXPECT_EQ(entry.program, "/opt/bravik/reminder");
        EXPECT_EQ(entry.commandLine, commandLine);
    }
}

TEST_F(SnoozeTest, AStartClearsOnlyThePendingSnoozesOfItsOwnAlarm) {
    platform::NotificationClient client;
    const LocalDateTime at{2026, 3, 30, 7, 10, 0};
    const std::string mine = "-t 07:00 \"/home/u/Bravik Tasks/A.task\"";
    const auto own = client.addTime(at, "/opt/bravik/reminder", mine);
    // The same arguments written another way, and the program in another case.
    const auto requoted =
        client.addTime(at, "/opt/bravik/reminder", "\"-t\" 07:00 /home/u/Bravik\" Tasks/A.task\"");
    const auto otherCase = client.addTime(at, "/OPT/bravik/Reminder", mine);
    const auto otherAlarm =
        client.addTime(at, "/opt/bravik/reminder", "-t 07:05 \"/home/u/Bravik Tasks/B.task\"");
    const auto otherProgram = client.addTime(at, "/opt/bravik/bravikm", mine);
    const auto event = client.addEvent(platform::kClockChangedEvent, "/opt/bravik/reminder", mine);

    EXPECT_EQ(service(mine).removePendingSnoozes(), 3);
    std::vector<std::int64_t> left;
    for (const auto& entry : client.list()) {
        left.push_back(entry.handle);
    }
    EXPECT_EQ(left, (std::vector<std::int64_t>{otherAlarm, otherProgram, event}));
    EXPECT_EQ(service(mine).removePendingSnoozes(), 0);
    (void)own;
    (void)requoted;
    (void)otherCase;
}

}  // namespace bravik::reminder
