// chooser_listing_test.cpp - the file chooser's order, filters, switches and folder moves.
#include "console/editors/chooser_listing.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/settings_store.h"
#include "testsupport/temp_home.h"

namespace bravik::console {
namespace {

using platform::FolderItem;
using platform::ItemKind;

// A folder gets a trailing slash, so one list of strings checks both order and kind: a folder
// named "zeta" gives "zeta/", and a file of that name would not match.
std::vector<std::string> names(const std::vector<ChooserEntry>& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries) {
        result.push_back(entry.folder ? entry.name + "/" : entry.name);
    }
    return result;
}

TEST(ChooserListingTest, FoldersFirstEachInCaseInsensitiveOrderKeepingTies) {
    // "A" stands before "a" in the input. The two tie when case is ignored, so the expected list
    // keeps them in input order; a sort that is not stable could swap them.
    const std::vector<FolderItem> items = {
        {"b", ItemKind::File, false, false},       {"zeta", ItemKind::Folder, false, false},
        {"A", ItemKind::File, false, false},       {"a", ItemKind::File, false, false},
        {"Alpha", ItemKind::Folder, false, false},
    };
    EXPECT_EQ(names(chooserListing(items, {}, "en_US")),
              (std::vector<std::string>{"Alpha/", "zeta/", "A", "a", "b"}));
}

TEST(ChooserListingTest, FiltersApplyToFilesOnly) {
    // The two flags after the kind are executable and hidden. The folder "music.mp3" has to pass
    // every filter despite its name, while the file "mp3" lacks the dot that a sound suffix starts
    // with.
    const std::vector<FolderItem> items = {
        {"SETUP", ItemKind::File, true, false},        {"readme.txt", ItemKind::File, false, false},
        {"Bell.OGA", ItemKind::File, false, false},    {"tune.mp3", ItemKind::File, false, false},
        {"music.mp3", ItemKind::Folder, false, false}, {"run.sh", ItemKind::File, true, false},
        {"mp3", ItemKind::File, false, false},
    };
    // Applications goes by the executable flag, so SETUP is listed without an extension. Sounds
    // compares suffixes without regard to case, which lets "Bell.OGA" in.
    const struct {
        ChooserFilter filter;
        std::vector<std::string> listed;
    } kCases[] = {
        {ChooserFilter::Applications, {"music.mp3/", "run.sh", "SETUP"}},
        {ChooserFilter::Sounds, {"music.mp3/", "Bell.OGA", "tune.mp3"}},
        {ChooserFilter::AllFiles,
         {"music.mp3/", "Bell.OGA", "mp3", "readme.txt", "run.sh", "SETUP", "tune.mp3"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.filter));
        EXPECT_EQ(names(chooserListing(items, {c.filter, false, false}, "en_US")), c.listed);
    }
}

TEST(ChooserListingTest, HiddenAndSystemEntriesNeedTheirSwitches) {
    const std::vector<FolderItem> items = {
        {".config", ItemKind::Folder, false, true}, {".profile", ItemKind::File, false, true},
        {"fifo", ItemKind::Special, false, false},  {".sock", ItemKind::Special, false, true},
        {"plain", ItemKind::File, false, false},
    };
    // Hidden and special are checked independently. ".sock" is both, so it appears only in the
    // last row, where both switches are on.
    const struct {
        bool hidden;
        bool system;
        std::vector<std::string> listed;
    } kCases[] = {
        {false, false, {"plain"}},
        {true, false, {".config/", ".profile", "plain"}},
        {false, true, {"fifo", "plain"}},
        {true, true, {".config/", ".profile", ".sock", "fifo", "plain"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.hidden << c.system);
        EXPECT_EQ(
            names(chooserListing(items, {ChooserFilter::AllFiles, c.hidden, c.system}, "en_US")),
            c.listed);
    }
}

TEST(ChooserListingTest, PatternTexts) {
    // The star is dropped and the rest kept as a suffix, in the order of the text.
    EXPECT_EQ(parsePatterns("*.mp3;*.wav"), (std::vector<std::string>{".mp3", ".wav"}));
    EXPECT_TRUE(parsePatterns("*.*").empty());
    // A catch-all empties the whole list, even next to a narrower pattern: ".mp3" does not survive
    // here.
    EXPECT_TRUE(parsePatterns("*.mp3;*").empty());
    // The count is fixed here, so adding or removing a sound pattern means changing this number
    // too.
    EXPECT_EQ(parsePatterns(kSoundPatterns).size(), 9u);
}

TEST(ChooserListingTest, BackClimbsToTheRootAndEndsThere) {
    EXPECT_EQ(parentFolder("/usr/share"), "/usr");
    // The root is the empty string inside the chooser, not "/".
    EXPECT_EQ(parentFolder("/usr"), "");
    // Above the root there is no value at all, which keeps "the parent is the root" apart from
    // "there is no parent".
    EXPECT_FALSE(parentFolder(""));
    // Because the root is empty, joining adds a single slash and gives "/usr" rather than "//usr".
    EXPECT_EQ(childPath("", "usr"), "/usr");
    EXPECT_EQ(listedPath(""), "/");
    EXPECT_EQ(folderTitle("/usr"), "/usr");
}

TEST(ChooserListingTest, LongTitlesKeepTheirEnd) {
    // Every character is one unit wide; the header holds 16.
    const auto fits = [](const std::string& text) { return text.size() <= 16; };
    EXPECT_EQ(fittedTitle("/usr/share", fits), "/usr/share");
    // Leading folders are dropped until the rest fits: ".../freedesktop" takes 15 units, and
    // keeping "/sounds" would take 22.
    EXPECT_EQ(fittedTitle("/usr/share/sounds/freedesktop", fits), ".../freedesktop");
    // This one fills the header exactly: three dots and 13 characters make 16.
    EXPECT_EQ(fittedTitle("/home/me/a/b/c/d/e", fits), ".../me/a/b/c/d/e");
    // When even the last name is too long, its end is cut as well: 3 dots, a slash, 9 letters and
    // 3 dots make 16.
    EXPECT_EQ(fittedTitle("/home/averyveryverylongname", fits), ".../averyvery...");
}

TEST(PlatformFolderItemsTest, ClassesWhatItFinds) {
    testsupport::TempHome home;
    home.write("d/plain.txt", "x");
    home.write("d/tool", "#!/bin/sh\n");
    ::chmod(home.file("d/tool").c_str(), 0755);
    home.write("d/.hidden", "");
    ::mkdir(home.file("d/sub").c_str(), 0755);
    ::mkfifo(home.file("d/pipe").c_str(), 0600);
    ::symlink("sub", home.file("d/link").c_str());
    ::symlink("nowhere", home.file("d/dangling").c_str());

    std::vector<FolderItem> items = platform::listFolderItems(home.file("d"));
    // Sorting by name makes the comparison independent of the order in which the folder is read.
    std::sort(items.begin(), items.end(),
              [](const FolderItem& a, const FolderItem& b) { return a.name < b.name; });
    // Links are followed: "link" leads to a folder and counts as one, while "dangling" leads
    // nowhere and becomes Special. The executable flag is for files, so "sub" does not have it
    // despite its mode 0755.
    EXPECT_EQ(items, (std::vector<FolderItem>{
                         {".hidden", ItemKind::File, false, true},
                         {"dangling", ItemKind::Special, false, false},
                         {"link", ItemKind::Folder, false, false},
                         {"pipe", ItemKind::Special, false, false},
                         {"plain.txt", ItemKind::File, false, false},
                         {"sub", ItemKind::Folder, false, false},
                         {"tool", ItemKind::File, true, false},
                     }));
    // A missing folder throws, so a caller can tell it from an empty one.
    EXPECT_THROW(platform::listFolderItems(home.file("missing")), faults::W32Fault);
}

TEST(SoundFolderTest, RemembersTheFolderAndFallsBackToItsNearestParent) {
    testsupport::TempHome home;
    ::mkdir(home.file(".config").c_str(), 0700);
    // The store is opened after the temporary home is in place.
    platform::SettingsStore settings = platform::SettingsStore::openDefault();

    // Nothing remembered: the application data's Sounds, or what exists of it.
    EXPECT_EQ(soundChooserStart(settings), home.file(".local/share"));
    ::mkdir(home.file(".local/share/Sounds").c_str(), 0755);
    EXPECT_EQ(soundChooserStart(settings), home.file(".local/share/Sounds"));

    home.write("ring/tones/a.oga", "");
    rememberSoundFolder(settings, home.file("ring/tones"));
    EXPECT_EQ(soundChooserStart(settings), home.file("ring/tones"));
    ::unlink(home.file("ring/tones/a.oga").c_str());
    ::rmdir(home.file("ring/tones").c_str());
    // "ring/tones" is gone, so the start climbs one level to "ring", which still exists.
    EXPECT_EQ(soundChooserStart(settings), home.file("ring"));

    settings.write(settings::Hive::CurrentUser, kFolderHistoryKey, kSoundsPathValue,
                   settings::Value::string("/no such folder at all"));
    // Climbing from a path with no existing folder ends at the root, not at the application data's
    // folder.
    EXPECT_EQ(soundChooserStart(settings), "");
}

}  // namespace
}  // namespace bravik::console
