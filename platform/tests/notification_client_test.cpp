// notification_client_test.cpp - the notification entries, their wake-up message, and clearing a
// program's own entries.
#include "platform/notification_client.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/notification_socket.h"
#include "platform/service_control.h"
#include "platform/sqlite_database.h"
#include "platform/user_folders.h"
#include "platform/wall_clock.h"
#include "testsupport/fault_code.h"
#include "testsupport/scoped_time_zone.h"
#include "testsupport/temp_home.h"

namespace bravik {

using platform::LocalDateTime;
using platform::NotificationClient;
using platform::NotificationEntry;
using platform::TriggerType;

namespace {

// Checks the stored notification entries from registration to firing, and the messages that tell a
// listening service about changes. Entries are added through the client or directly through the
// store, and the handles returned are then compared with listings, which puts both content and
// order to the test. A due entry is first marked as starting and then recorded as fired, which
// either removes it or schedules a retry. Client and store can share one database file, so several
// tests open a second connection to look at the result or to damage it. Expected times are passed
// in or bracketed by clock readings.
constexpr platform::LocalDateTime kNoStart{};

// The temporary home is set up before the test body runs, so a client made without a path stores
// its database there and not in the real user's folder.
class NotificationClientTest : public testing::Test {
protected:
    testsupport::TempHome m_home;
};

// Keeps the order of the entries, so comparing handles also checks sorting.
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
    // Taken before the entries are added, as the lower bound for their registration times; the
    // upper bound is read during the check.
    const std::time_t before = std::time(nullptr);
    const LocalDateTime later{2024, 3, 2, 7, 30, 0};
    const LocalDateTime earlier{2024, 3, 1, 23, 59, 59};
    // The entries are added out of order on purpose. The earlier start must come first, equal
    // starts must follow in order of their handles, and event entries come last.
    const auto first = client.addTime(later, "/usr/bin/a", "x \"y z\"");
    const auto event = client.addEvent(platform::kClockChangedEvent, "/usr/bin/b", "");
    const auto second = client.addTime(earlier, "/usr/bin/c", "");
    const auto third = client.addTime(later, "/usr/bin/d", "");
    const auto secondEvent = client.addEvent(platform::kClockChangedEvent, "/usr/bin/e", "e");

    // A time entry records when it was registered.
    std::vector<NotificationEntry> listed = client.list();
    for (auto& entry : listed) {
        if (entry.trigger == TriggerType::Time) {
            // The value must be present before it is dereferenced below.
            ASSERT_TRUE(entry.registered);
            EXPECT_GE(*entry.registered, before);
            EXPECT_LE(*entry.registered, std::time(nullptr));
        }
        // The registration time depends on the clock, so it is cleared once checked; otherwise the
        // whole entries could not be compared for equality.
        entry.registered.reset();
    }
    // Fields not set here keep their defaults, so the comparison also covers them.
    const auto entry = [](std::int64_t handle, TriggerType trigger, int number, std::string program,
                          std::string commandLine, LocalDateTime start) {
        NotificationEntry made;
        made.handle = handle;
        made.trigger = trigger;
        made.event = number;
        made.program = std::move(program);
        made.commandLine = std::move(commandLine);
        made.start = start;
        return made;
    };
    EXPECT_EQ(listed, (std::vector<NotificationEntry>{
                          entry(second, TriggerType::Time, 0, "/usr/bin/c", "", earlier),
                          entry(first, TriggerType::Time, 0, "/usr/bin/a", "x \"y z\"", later),
                          entry(third, TriggerType::Time, 0, "/usr/bin/d", "", later),
                          entry(event, TriggerType::Event, 1, "/usr/bin/b", "", kNoStart),
                          entry(secondEvent, TriggerType::Event, 1, "/usr/bin/e", "e", kNoStart),
                      }));

    EXPECT_TRUE(client.clear(first));
    // clear reports whether an entry was removed, so a repeated or unknown handle gives false and
    // no fault.
    EXPECT_FALSE(client.clear(first));
    EXPECT_TRUE(client.clear(secondEvent));
    EXPECT_FALSE(client.clear(12345));
    // A second client sees the same store, and a new entry never takes a cleared handle.
    NotificationClient other;
    EXPECT_EQ(handlesOf(other.list()), (std::vector<std::int64_t>{second, third, event}));
    // secondEvent was the highest handle and has been cleared, so a store that simply took the
    // highest remaining handle plus one would hand it out again.
    EXPECT_GT(other.addEvent(1, "/usr/bin/f", ""), secondEvent);
}

TEST_F(NotificationClientTest, RefusesEntriesItCannotStore) {
    NotificationClient client;
    const LocalDateTime time{2024, 3, 2, 7, 30, 0};
    const faults::FaultCode kInvalid = faults::codeFromSystemError(EINVAL);
    // Each call is wrapped in a function so that it runs inside faultCodeOf and not while the
    // table is being built.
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
    // A refused entry must leave no trace in the store.
    EXPECT_TRUE(client.list().empty());
}

TEST_F(NotificationClientTest, DefaultDatabaseLivesInAPrivateFolder) {
    EXPECT_EQ(NotificationClient::defaultPath(),
              m_home.file(".local/share/bravik/notifications.db"));
    // Opening the client creates the missing folders, so it has to happen before the mode is read.
    NotificationClient client;
    EXPECT_EQ(client.path(), NotificationClient::defaultPath());
    struct stat status {};
    ASSERT_EQ(stat(m_home.file(".local/share/bravik").c_str(), &status), 0);
    // Just the owner may enter the folder, since entries hold program paths and command lines.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(NotificationClientTest, RemovesOnlyTheEntriesOfOneProgram) {
    NotificationClient client;
    const LocalDateTime time{2024, 3, 2, 7, 30, 0};
    const std::string module = "/opt/Bravik/bravikm";
    client.addTime(time, module, "");
    client.addEvent(1, module, "");
    client.addTime(time, "/OPT/bravik/BRAVIKM", "");  // the same path in other letter case
    // A braced list is evaluated from left to right, so the handles rise in this order. That
    // matches the listing: three time entries with equal starts, then the event. The paths include
    // one that merely begins with the module's path and one that is its folder, so a prefix match
    // would fail.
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
    // The two spellings differ in the second byte of the first letter, a4 against 84, which ASCII
    // case folding leaves alone.
    platform::removePreviousNotifications(client, "/home/\xc3\x84RGER/BRAVIKM");
    EXPECT_EQ(handlesOf(client.list()), kept);

    // Nothing registered at all: nothing to do, and no fault.
    NotificationClient empty(m_home.file("empty.db"));
    EXPECT_NO_THROW(platform::removePreviousNotifications(empty, module));
}

TEST_F(NotificationClientTest, RemovingFailsWithASystemFaultWhenTheEntriesCannotBeListed) {
    NotificationClient client;
    client.addEvent(1, "/opt/bravikm", "");
    // Dropping the table through a second connection makes the client's next query fail while its
    // own connection stays open.
    platform::SqliteDatabase(client.path(), {}).execute("DROP TABLE entries");
    // The failure must reach the caller; returning normally would look as if there had been
    // nothing to remove.
    EXPECT_THROW(platform::removePreviousNotifications(client, "/opt/bravikm"), faults::W32Fault);
}

TEST_F(NotificationClientTest, ChangesWakeAListeningService) {
    EXPECT_FALSE(platform::isNotificationServiceListening());
    NotificationClient client;
    // Without a service, changes are stored all the same.
    const auto handle = client.addEvent(1, "/opt/bravikm", "");

    // tryBind gives null when another socket already holds the place, so at most one service
    // listens at a time.
    auto socket = platform::NotificationSocket::tryBind();
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(platform::NotificationSocket::tryBind(), nullptr) << "a second service";
    EXPECT_TRUE(platform::isNotificationServiceListening());
    // Asking whether a service listens must not leave a message behind, and neither must the
    // change made before the socket existed.
    EXPECT_TRUE(socket->receive().empty());

    client.addTime({2024, 3, 2, 7, 30, 0}, "/opt/bravikm", "");
    client.clear(handle);
    client.clear(handle);  // clears nothing, so announces nothing
    // receive hands over all waiting messages at once. The add and the first clear each sent one.
    EXPECT_EQ(socket->receive(), (std::vector<std::string>{"changed", "changed"}));
    EXPECT_TRUE(platform::sendToNotificationService(platform::kClockChangedMessage));
    EXPECT_EQ(socket->receive(), std::vector<std::string>{"clock-changed"});

    socket.reset();
    EXPECT_FALSE(platform::isNotificationServiceListening());
    EXPECT_FALSE(platform::sendToNotificationService(platform::kClockChangedMessage));
    // The lock went with the socket: another service may start.
    EXPECT_NE(platform::NotificationSocket::tryBind(), nullptr);
}

// Uses the repeated hour at the end of summer time, where a local start alone does not name one
// instant. The registration time settles it: the start means its first occurrence after the entry
// was registered.
TEST_F(NotificationClientTest, DueEntriesAreRemovedOnlyOnceRecordedAsFired) {
    const testsupport::ScopedTimeZone zone("Europe/Berlin");
    platform::NotificationStore store(m_home.file("store.db"));
    // 2027-10-31: 02:00-02:59 happens twice in Berlin, first at UTC+2, then at UTC+1.
    const std::time_t now = platform::fieldsAsUtc({2027, 10, 31, 1, 29, 50});  // 02:29:50 CET
    const LocalDateTime repeated{2027, 10, 31, 2, 30, 0};
    // Registered at 00:29:50 UTC, which is 02:29:50 in summer time, so the first 02:29:00 is
    // already over. The start therefore means the second one, 01:29:00 UTC, 50 seconds before now.
    const auto past = store.addTime({2027, 10, 31, 2, 29, 0}, "/a", "past", now - 3600);
    // Registered during the second pass, so 02:30 means 01:30:00 UTC, ten seconds ahead. The next
    // entry has the same start but was registered an hour earlier and means 00:30:00 UTC, which is
    // already past.
    const auto registeredNow = store.addTime(repeated, "/b", "second instance", now);
    const auto registeredBefore = store.addTime(repeated, "/c", "first instance", now - 3600);
    const auto exact = store.addInstant(now, "/d", "exact");
    const auto event = store.addEvent(1, "/e", "");

    // The order follows the actual instants: 00:30:00, 01:29:00, 01:29:50 and 01:30:00 UTC, then
    // the event. Sorting by the local text would put 02:29:00 first.
    EXPECT_EQ(handlesOf(store.list()),
              (std::vector<std::int64_t>{registeredBefore, past, exact, registeredNow, event}));
    EXPECT_EQ(handlesOf(store.dueEntries(now)),
              (std::vector<std::int64_t>{registeredBefore, past, exact}));
    EXPECT_EQ(store.nextFiring(), platform::fieldsAsUtc({2027, 10, 31, 0, 30, 0}));

    // Marked, an entry stays listed and due until it is recorded as fired.
    EXPECT_TRUE(store.markStarting(past));
    EXPECT_FALSE(store.markStarting(event)) << "event entries are not fired this way";
    EXPECT_FALSE(store.markStarting(9999));
    // Two hours earlier no start has been reached, so an entry can be due here just because of its
    // mark. An entry whose start was interrupted is thus picked up again.
    const auto due = store.dueEntries(now - 7200);
    ASSERT_EQ(handlesOf(due), std::vector<std::int64_t>{past}) << "a marked entry is due at once";
    EXPECT_TRUE(due[0].starting);
    store.recordFired(past, now + 1);
    store.recordFired(registeredBefore, now + 1);
    EXPECT_EQ(handlesOf(store.list()), (std::vector<std::int64_t>{exact, registeredNow, event}));
    // The next firing may lie at or before the present; event entries do not count towards it.
    EXPECT_EQ(store.nextFiring(), now);
    store.recordFired(exact, now + 2);
    EXPECT_TRUE(store.dueEntries(now).empty());
    EXPECT_EQ(store.nextFiring(), platform::fieldsAsUtc({2027, 10, 31, 1, 30, 0}));
    EXPECT_EQ(handlesOf(store.eventEntries(1)), std::vector<std::int64_t>{event});
    EXPECT_TRUE(store.eventEntries(2).empty());

    // Fired entries move to a table of their own, read here through a second connection. Its rows
    // come by handle, so past precedes registeredBefore although it was due later.
    platform::SqliteDatabase db(store.path(), {});
    platform::Statement fired(db,
                              "SELECT handle, command_line, fired_at FROM fired ORDER BY handle");
    ASSERT_TRUE(fired.step());
    EXPECT_EQ(fired.integer(0), past);
    EXPECT_EQ(fired.text(1), "past");
    // The firing time is stored in local time: now + 1 is 01:29:51 UTC, or 02:29:51 in winter
    // time.
    EXPECT_EQ(fired.text(2), "2027-10-31T02:29:51");
    ASSERT_TRUE(fired.step());
    EXPECT_EQ(fired.integer(0), registeredBefore);
    ASSERT_TRUE(fired.step());
    EXPECT_EQ(fired.integer(0), exact);
    EXPECT_FALSE(fired.step());
}

TEST_F(NotificationClientTest, AnEntryKeptUntilClearedFiresAgainAfterGrowingDelays) {
    platform::NotificationStore store(m_home.file("store.db"));
    const std::time_t now = std::time(nullptr);
    const LocalDateTime start = platform::localDateTimeOf(now - 60);
    // With RetryUntilCleared, recordFired keeps the entry and sets its next attempt instead of
    // removing it. It was registered a minute before its start, so it is due at once.
    const auto kept = store.addTime(start, "/usr/bin/bravikm", "", now - 120,
                                    platform::AfterFiring::RetryUntilCleared);
    std::time_t firedAt = now;
    // The delay grows up to 300 seconds and then stays there. Counted from now, the attempts fall
    // at 0, 5, 35, 155 and 455 seconds.
    for (const int delay : {5, 30, 120, 300, 300}) {
        SCOPED_TRACE(delay);
        ASSERT_EQ(handlesOf(store.dueEntries(firedAt)), std::vector<std::int64_t>{kept});
        ASSERT_TRUE(store.markStarting(kept));
        store.recordFired(kept, firedAt);
        const auto entries = store.list();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_FALSE(entries[0].starting);
        EXPECT_EQ(entries[0].start, start) << "the time it was registered for stays";
        EXPECT_EQ(store.nextFiring(), firedAt + delay);
        // One second early the entry is not due; the next round checks that it is due on the exact
        // second.
        EXPECT_TRUE(store.dueEntries(firedAt + delay - 1).empty());
        firedAt += delay;
    }
    EXPECT_EQ(store.list()[0].attempts, 5);
    EXPECT_TRUE(store.clear(kept));
    // With no entry left there is no next firing at all, which differs from a firing time of 0.
    EXPECT_FALSE(store.nextFiring());
}

TEST_F(NotificationClientTest, EntriesOfTheLastYearAreStoredAndListed) {
    NotificationClient client;
    const LocalDateTime last{10000, 12, 31, 23, 59, 0};
    const auto farthest = client.addTime(last, "/opt/bravikm", "");
    const auto sooner = client.addTime({2030, 1, 1, 0, 0, 0}, "/opt/bravikm", "");
    const auto entries = client.list();
    // As plain text "10000" sorts before "2030", so the order has to come from the time itself.
    EXPECT_EQ(handlesOf(entries), (std::vector<std::int64_t>{sooner, farthest}));
    EXPECT_EQ(entries[1].start, last);
    platform::NotificationStore store(client.path());
    // The far start must be read as a real time: an unreadable one would count as due at once.
    EXPECT_TRUE(store.dueEntries(std::time(nullptr)).empty());
}

TEST_F(NotificationClientTest, EntriesOfAnOlderStoreKeepWorking) {
    // A store as the first layout made it: no registration times.
    const std::string path = m_home.file("old.db");
    {
        // The inner block closes this connection before the store opens the same file and meets
        // the old layout.
        platform::SqliteDatabase old(path, {});
        old.execute(
            "CREATE TABLE entries (handle INTEGER PRIMARY KEY AUTOINCREMENT, trigger INTEGER NOT "
            "NULL, event INTEGER NOT NULL, program TEXT NOT NULL, command_line TEXT NOT NULL, "
            "start TEXT);"
            "CREATE INDEX entries_by_start ON entries(trigger, start, handle);"
            "CREATE TABLE fired (handle INTEGER PRIMARY KEY, program TEXT NOT NULL, command_line "
            "TEXT NOT NULL, start TEXT NOT NULL, fired_at TEXT NOT NULL);"
            "INSERT INTO entries VALUES (1, 2, 0, '/a', 'later', '2099-01-01T07:00:00');"
            "INSERT INTO entries VALUES (2, 2, 0, '/a', 'due', '2000-01-01T07:00:00');"
            "INSERT INTO entries VALUES (3, 2, 0, '/a', 'garbled', 'soon');"
            "INSERT INTO entries VALUES (4, 1, 1, '/a', '', NULL);"
            "PRAGMA user_version = 1;");
    }
    platform::NotificationStore store(path);
    // The garbled start sorts first, ahead of the year 2000, and the event entry stays last. Index
    // 2 below is therefore handle 1.
    EXPECT_EQ(handlesOf(store.list()), (std::vector<std::int64_t>{3, 2, 1, 4}));
    EXPECT_EQ(store.list()[2].registered, std::nullopt);
    // A start that does not parse is due at once rather than never.
    EXPECT_EQ(handlesOf(store.dueEntries(std::time(nullptr))), (std::vector<std::int64_t>{3, 2}));
    // The unreadable start counts as time 0, which is earlier than the other starts.
    EXPECT_EQ(store.nextFiring(), 0);
}

TEST_F(NotificationClientTest, ServiceProgramIsNextToTheCallerUnlessConfigured) {
    {
        // The variable is removed for this block, so a value set in the surrounding environment
        // cannot decide the result.
        const testsupport::ScopedEnvironment unset("BRAVIK_NOTIFYD", std::nullopt);
        const std::string own = platform::modulePath();
        EXPECT_EQ(platform::serviceProgramPath(),
                  own.substr(0, own.rfind('/')) + "/bravik-notifyd");
    }
    // A configured path is used exactly as given, without being joined to the caller's folder.
    const testsupport::ScopedEnvironment configured("BRAVIK_NOTIFYD", "/opt/x/notifyd");
    EXPECT_EQ(platform::serviceProgramPath(), "/opt/x/notifyd");
}

}  // namespace bravik
