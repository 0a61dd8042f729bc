// file_change_watch_test.cpp - the watch on one file through its folder, its renewal, and what
// tells a real change of the file from a burst of events that left it as it was.
#include "platform/file_change_watch.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "testsupport/temp_home.h"

namespace bravik {

namespace {

// Whether events wait, after giving them a moment to arrive.
bool readable(const platform::FileChangeWatch& watch) {
    pollfd fd{watch.fd(), POLLIN, 0};
    // Returns as soon as there is something to read; the full 200 ms pass only when nothing comes.
    // A timeout and a failed poll both count as not readable.
    return poll(&fd, 1, 200) == 1;
}

}  // namespace

TEST(FileChangeWatchTest, SeesEveryWayOfChangingTheFileAndNothingElse) {
    testsupport::TempHome home;
    home.write("etc/localtime", "one");
    platform::FileChangeWatch watch(home.file("etc/localtime"));
    ASSERT_TRUE(watch.isWatching());
    // The file was written before the watch began, so that write is not reported.
    EXPECT_FALSE(watch.readChanges());

    const struct {
        // A plain function pointer, so the lambdas can capture nothing and are handed the home as
        // an argument.
        const char* name;
        void (*change)(const testsupport::TempHome&);
    } kCases[] = {
        {"written in place", [](const auto& h) { h.write("etc/localtime", "two"); }},
        {"replaced by a rename",
         [](const auto& h) {
             // The new file is written in the watched folder too, so its own events come mixed
             // with the rename that matters.
             h.write("etc/new", "three");
             std::rename(h.file("etc/new").c_str(), h.file("etc/localtime").c_str());
         }},
        {"replaced by a new link",
         [](const auto& h) {
             unlink(h.file("etc/localtime").c_str());
             symlink("/usr/share/zoneinfo/UTC", h.file("etc/localtime").c_str());
         }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        c.change(home);
        EXPECT_TRUE(readable(watch));
        EXPECT_TRUE(watch.readChanges());
        EXPECT_FALSE(watch.readChanges()) << "the events were all read";
    }

    home.write("etc/other", "x");
    std::filesystem::remove(home.file("etc/other"));
    // The watch is on the folder, so events for a neighbouring file make the descriptor readable
    // as well. Readable alone therefore does not mean that the file changed; the answer comes from
    // readChanges().
    EXPECT_TRUE(readable(watch));
    EXPECT_FALSE(watch.readChanges()) << "other files of the folder";
}

// The folder may be missing at the start or vanish later. readChanges() is the call that sets the
// watch up again, so it has to be called even when the descriptor has shown nothing.
TEST(FileChangeWatchTest, RenewsTheWatchWhenTheFolderComesBack) {
    testsupport::TempHome home;
    platform::FileChangeWatch watch(home.file("zone/localtime"));
    EXPECT_FALSE(watch.isWatching());
    EXPECT_FALSE(watch.readChanges());

    home.write("zone/localtime", "one");
    EXPECT_TRUE(watch.readChanges()) << "a change may have been missed meanwhile";
    EXPECT_TRUE(watch.isWatching());

    std::filesystem::remove_all(home.file("zone"));
    // The removal itself wakes the watcher, and the watch ends with the folder.
    EXPECT_TRUE(readable(watch));
    EXPECT_TRUE(watch.readChanges());
    EXPECT_FALSE(watch.isWatching());

    home.write("zone/localtime", "two");
    EXPECT_TRUE(watch.readChanges());
    // The write before this one came ahead of the renewed watch; this one must arrive as an event,
    // which shows that the new watch works.
    home.write("zone/localtime", "three");
    EXPECT_TRUE(readable(watch));
    EXPECT_TRUE(watch.readChanges());
}

// The identity follows the link to the file it leads to, and is empty when there is no file.
TEST(FileIdentityTest, ChangesWithTheContentNotWithTheEvents) {
    testsupport::TempHome home;
    const std::string path = home.file("etc/localtime");
    const std::string zone = home.file("zoneinfo/UTC");
    home.write("zoneinfo/UTC", "utc");
    std::filesystem::create_directory(home.file("etc"));
    EXPECT_EQ(platform::fileIdentity(path), "") << "missing";
    ASSERT_EQ(symlink(zone.c_str(), path.c_str()), 0);
    const std::string utc = platform::fileIdentity(path);
    ASSERT_NE(utc, "");
    EXPECT_EQ(platform::fileIdentity(path), utc) << "untouched";

    // A link made again to the same zone leaves the content as it was.
    ASSERT_EQ(unlink(path.c_str()), 0);
    // The link is a new one but its target is the same, so nothing of the link itself may count.
    ASSERT_EQ(symlink(zone.c_str(), path.c_str()), 0);
    EXPECT_EQ(platform::fileIdentity(path), utc) << "linked again";

    const struct {
        const char* name;
        void (*change)(const testsupport::TempHome&);
    } kCases[] = {
        {"linked to another file",
         [](const auto& h) {
             h.write("zoneinfo/Berlin", "zone");
             unlink(h.file("etc/localtime").c_str());
             symlink(h.file("zoneinfo/Berlin").c_str(), h.file("etc/localtime").c_str());
         }},
        {"the file it leads to written in place",
         [](const auto& h) { h.write("zoneinfo/Berlin", "a longer zone"); }},
        {"replaced by a plain file",
         [](const auto& h) {
             // Holds "zone", the text that Berlin had at first, but is compared with the step
             // before, when the file read "a longer zone".
             h.write("etc/new", "zone");
             std::rename(h.file("etc/new").c_str(), h.file("etc/localtime").c_str());
         }},
    };
    // Moves on with each case, so every change is measured against the state just before it and
    // not against the first one.
    std::string before = utc;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        c.change(home);
        const std::string after = platform::fileIdentity(path);
        EXPECT_NE(after, "");
        EXPECT_NE(after, before);
        before = after;
    }

    std::filesystem::remove(path);
    EXPECT_EQ(platform::fileIdentity(path), "") << "removed";
}

}  // namespace bravik
