// notification_client_test.cpp - the notification entries, their wake-up message, and clearing a
// program's own entries.
#include "platform/notification_client.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "platform/notification_socket.h"
#include "platform/sqlite_database.h"
#include "platform/user_folders.h"
#include "testsupport/fault_code.h"
#include "testsupport/temp_home.h"

namespace bravik {

using platform::LocalDateTime;
using platform::NotificationClient;
using platform::NotificationEntry;
using platform::TriggerType;

namespace {

constexpr platform::LocalDateTime kNoStart{};

class NotificationClientTest : public testing::Test {
protected:
    testsupport::TempHome m_home;
};

std::vector<std::int64_t> handlesOf(const std::vector<NotificationEntry>& entries) {
    std::vector<std::int64_t> handles;
    for (const auto& entry : entries) {
        handles.push_back(entry.handle);
    }
    return handles;
}

}  // namespace

TEST_F(NotificationClientTest, ListsTimeEntriesByStartThenEventEntries) {
    NotificationClient client;
    const LocalDateTime later{2024, 3, 2, 7, 30, 0};
    const LocalDateTime earlier{2024, 3, 1, 23, 59, 59};
    const auto first = client.addTime(later, "/usr/bin/a", "x \"y z\"");
    const auto event = client.addEvent(platform::kClockChangedEvent, "/usr/bin/b", "");
    const auto second = client.addTime(earlier, "/usr/bin/c", "");
    const auto third = client.addTime(later, "/usr/bin/d", "");
    const auto secondEvent = client.addEvent(platform::kClockChangedEvent, "/usr/bin/e", "e");

    EXPECT_EQ(client.list(), (std::vector<NotificationEntry>{
                                 {second, TriggerType::Time, 0, "/usr/bin/c", "", earlier},
                                 {first, TriggerType::Time, 0, "/usr/bin/a", "x \"y z\"", later},
                                 {third, TriggerType::Time, 0, "/usr/bin/d", "", later},
                                 {event, TriggerType::Event, 1, "/usr/bin/b", "", kNoStart},
                                 {secondEvent, TriggerType::Event, 1, "/usr/bin/e", "e", kNoStart},
                             }));

    EXPECT_TRUE(client.clear(first));
    EXPECT_FALSE(client.clear(first));
    EXPECT_TRUE(client.clear(secondEvent));
    EXPECT_FALSE(client.clear(12345));
    // A second client sees the same store, and a new entry never takes a cleared handle.
    NotificationClient other;
    EXPECT_EQ(handlesOf(other.list()), (std::vector<std::int64_t>{second, third, event}));
    EXPECT_GT(other.addEvent(1, "/usr/bin/f", ""), secondEvent);
}

TEST_F(NotificationClientTest, RefusesEntriesItCannotStore) {
    NotificationClient client;
    const LocalDateTime time{2024, 3, 2, 7, 30, 0};
    const faults::FaultCode kInvalid = faults::codeFromSystemError(EINVAL);
    const struct {
        const char* name;
        std::function<void()> add;
    } kCases[] = {
        {"empty program", [&] { client.addTime(time, "", "x"); }},
        {"NUL in the program", [&] { client.addTime(time, std::string_view("/a\0b", 4), ""); }},
        {"NUL in the command line", [&] { client.addEvent(1, "/a", std::string_view("x\0y", 3)); }},
        {"day 30 of February",
         [&] {
             client.addTime({2024, 2, 30, 7, 0, 0}, "/a", "");
         }},
        {"hour 24",
         [&] {
             client.addTime({2024, 2, 3, 24, 0, 0}, "/a", "");
         }},
        {"event 0", [&] { client.addEvent(0, "/a", ""); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(testsupport::faultCodeOf(c.add), kInvalid);
    }
    EXPECT_TRUE(client.list().empty());
}

TEST_F(NotificationClientTest, DefaultDatabaseLivesInAPrivateFolder) {
    EXPECT_EQ(NotificationClient::defaultPath(),
              m_home.file(".local/share/bravik/notifications.db"));
    NotificationClient client;
    EXPECT_EQ(client.path(), NotificationClient::defaultPath());
    struct stat status {};
    ASSERT_EQ(stat(m_home.file(".local/share/bravik").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(NotificationClientTest, RemovesOnlyTheEntriesOfOneProgram) {
    NotificationClient client;
    const LocalDateTime time{2024, 3, 2, 7, 30, 0};
    const std::string module = "/opt/Bravik/bravikm";
    client.addTime(time, module, "");
    client.addEvent(1, module, "");
    client.addTime(time, "/OPT/bravik/BRAVIKM", "");  // the same path in other letter case
    const std::vector<std::int64_t> kept = {
        client.addTime(time, "/opt/Bravik/bravikm2", ""),
        client.addTime(time, "/usr/lib/bravik/bravikm", ""),  // another install
        client.addTime(time, "/opt/Bravik/reminder", ""),
        client.addEvent(1, "/opt/Bravik", ""),
    };
    platform::removePreviousNotifications(client, module);
    EXPECT_EQ(handlesOf(client.list()), kept);

    // Case is compared by Unicode rules, not only ASCII.
    client.addTime(time, "/home/\xc3\xa4rger/bravikm", "");  // ärger
    platform::removePreviousNotifications(client, "/home/\xc3\x84RGER/BRAVIKM");
    EXPECT_EQ(handlesOf(client.list()), kept);

    // Nothing registered at all: nothing to do, and no fault.
    NotificationClient empty(m_home.file("empty.db"));
    EXPECT_NO_THROW(platform::removePreviousNotifications(empty, module));
}

TEST_F(NotificationClientTest, RemovingFailsWithASystemFaultWhenTheEntriesCannotBeListed) {
    NotificationClient client;
    client.addEvent(1, "/opt/bravikm", "");
    platform::SqliteDatabase(client.path(), {}).execute("DROP TABLE entries");
    EXPECT_THROW(platform::removePreviousNotifications(client, "/opt/bravikm"), faults::W32Fault);
}

TEST_F(NotificationClientTest, ChangesWakeAListeningService) {
    EXPECT_FALSE(platform::isNotificationServiceListening());
    NotificationClient client;
    // Without a service, changes are stored all the same.
    const auto handle = client.addEvent(1, "/opt/bravikm", "");

    auto socket = platform::NotificationSocket::tryBind();
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(platform::NotificationSocket::tryBind(), nullptr) << "a second service";
    EXPECT_TRUE(platform::isNotificationServiceListening());
    EXPECT_TRUE(socket->receive().empty());

    client.addTime({2024, 3, 2, 7, 30, 0}, "/opt/bravikm", "");
    client.clear(handle);
    client.clear(handle);  // clears nothing, so announces nothing
    EXPECT_EQ(socket->receive(), (std::vector<std::string>{"changed", "changed"}));
    EXPECT_TRUE(platform::sendToNotificationService(platform::kClockChangedMessage));
    EXPECT_EQ(socket->receive(), std::vector<std::string>{"clock-changed"});

    socket.reset();
    EXPECT_FALSE(platform::isNotificationServiceListening());
    EXPECT_FALSE(platform::sendToNotificationService(platform::kClockChangedMessage));
    // The lock went with the socket: another service may start.
    EXPECT_NE(platform::NotificationSocket::tryBind(), nullptr);
}

TEST_F(NotificationClientTest, TakingDueEntriesRecordsThemAsFired) {
    platform::NotificationStore store(m_home.file("store.db"));
    const LocalDateTime now{2024, 3, 2, 7, 30, 0};
    const auto past = store.addTime({2024, 3, 2, 7, 29, 59}, "/a", "past");
    const auto exact = store.addTime(now, "/b", "now");
    const auto future = store.addTime({2024, 3, 2, 7, 30, 1}, "/c", "future");
    const auto event = store.addEvent(1, "/d", "");

    EXPECT_EQ(store.earliestStart(), (LocalDateTime{2024, 3, 2, 7, 29, 59}));
    EXPECT_EQ(store.takeNextDue(now)->handle, past);
    EXPECT_EQ(store.takeNextDue(now)->handle, exact);
    EXPECT_EQ(handlesOf(store.list()), (std::vector<std::int64_t>{future, event}));
    EXPECT_FALSE(store.takeNextDue(now)) << "taken once";
    EXPECT_EQ(store.earliestStart(), (LocalDateTime{2024, 3, 2, 7, 30, 1}));
    EXPECT_EQ(handlesOf(store.eventEntries(1)), std::vector<std::int64_t>{event});
    EXPECT_TRUE(store.eventEntries(2).empty());

    platform::SqliteDatabase db(store.path(), {});
    platform::Statement fired(db,
                              "SELECT handle, command_line, fired_at FROM fired ORDER BY handle");
    ASSERT_TRUE(fired.step());
    EXPECT_EQ(fired.integer(0), past);
    EXPECT_EQ(fired.text(1), "past");
    EXPECT_EQ(fired.text(2), "2024-03-02T07:30:00");
    ASSERT_TRUE(fired.step());
    EXPECT_EQ(fired.integer(0), exact);
    EXPECT_FALSE(fired.step());
}

TEST_F(NotificationClientTest, ServiceProgramIsNextToTheCallerUnlessConfigured) {
    {
        const testsupport::ScopedEnvironment unset("BRAVIK_NOTIFYD", std::nullopt);
        const std::string own = platform::modulePath();
        EXPECT_EQ(platform::serviceProgramPath(),
                  own.substr(0, own.rfind('/')) + "/bravik-notifyd");
    }
    const testsupport::ScopedEnvironment configured("BRAVIK_NOTIFYD", "/opt/x/notifyd");
    EXPECT_EQ(platform::serviceProgramPath(), "/opt/x/notifyd");
}

}  // namespace bravik
