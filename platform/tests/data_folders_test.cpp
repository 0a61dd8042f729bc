// data_folders_test.cpp - finding the shipped schemes and files from a program's folder, and the
// scheme a new settings store is seeded with.
#include "platform/data_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/file_descriptor.h"
#include "platform/settings_store.h"
#include "platform/user_folders.h"
#include "testsupport/temp_home.h"

namespace bravik {
namespace {

using settings::Hive;
using settings::Value;

TEST(DataFoldersTest, SchemesAreFoundBesideTheProgramsBinFolder) {
    const testsupport::TempHome home;
    home.write("tree/bin/program", "");
    // No folder yet: only an installed Bravik could answer.
    const auto before = platform::findSchemesFolder(home.file("tree/bin"));
    if (before) {
        EXPECT_NE(before->rfind(home.path(), 0), 0u) << *before;
    }
    home.write("tree/share/bravik/schemes/light-home.xml", "<home/>");
    EXPECT_EQ(platform::findSchemesFolder(home.file("tree/bin")),
              home.file("tree/share/bravik/schemes"));
}

TEST(DataFoldersTest, SchemesAreFoundBesideTheInstalledPrograms) {
    const testsupport::TempHome home;
    // The installed layout: the programs in <libdir>/bravik, the data in <datadir>/bravik.
    home.write("prefix/lib/bravik/program", "");
    home.write("prefix/share/bravik/schemes/light-home.xml", "<home/>");
    EXPECT_EQ(platform::findSchemesFolder(home.file("prefix/lib/bravik")),
              home.file("prefix/share/bravik/schemes"));
}

TEST(DataFoldersTest, AShippedFileMustBeARegularFile) {
    const testsupport::TempHome home;
    home.write("tree/bin/program", "");
    std::filesystem::create_directories(home.file("tree/share/bravik/sounds/alarm-tone.wav/x"));
    const auto folder = platform::findShippedFile(home.file("tree/bin"), platform::kAlarmToneFile);
    if (folder) {
        EXPECT_NE(folder->rfind(home.path(), 0), 0u) << "a folder was taken: " << *folder;
    }
    std::filesystem::remove_all(home.file("tree/share/bravik/sounds/alarm-tone.wav"));
    home.write("tree/share/bravik/sounds/alarm-tone.wav", "RIFF");
    EXPECT_EQ(platform::findShippedFile(home.file("tree/bin"), platform::kAlarmToneFile),
              home.file("tree/share/bravik/sounds/alarm-tone.wav"));
}

TEST(DataFoldersTest, ShippedSchemeNamesItsThreeFiles) {
    const platform::ShippedScheme scheme = platform::shippedScheme("/data", "dark");
    EXPECT_EQ(scheme.home, "/data/dark-home.xml");
    EXPECT_EQ(scheme.colors, "/data/dark-colors.xml");
    EXPECT_EQ(scheme.picture, "/data/dark.png");
}

// The test runs from the build's bin folder, where the build puts the schemes beside it.
TEST(DataFoldersTest, NewStoreIsSeededWithTheSchemeFoundForTheProgram) {
    const testsupport::TempHome home;
    const auto folder = platform::findSchemesFolder();
    ASSERT_TRUE(folder.has_value());
    const platform::ShippedScheme scheme = platform::shippedScheme(*folder, "light");
    for (const std::string& file : {scheme.home, scheme.colors, scheme.picture}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    }

    {
        platform::SettingsStore store(home.file("registry.db"));
        EXPECT_EQ(store.values(Hive::CurrentUser, "ControlPanel\\Home"),
                  (std::vector<platform::NamedValue>{
                      {"BgImage", Value::string(scheme.picture)},
                      {"ColorScheme", Value::string(scheme.colors)},
                      {"Scheme", Value::string(scheme.home)},
                  }));
        // The user picks another scheme and removes the picture.
        store.write(Hive::CurrentUser, "ControlPanel\\Home", "Scheme", Value::string("/mine.xml"));
        store.deleteValue(Hive::CurrentUser, "ControlPanel\\Home", "BgImage");
    }
    // The seed ran once: opening the store again brings nothing back.
    const platform::SettingsStore store(home.file("registry.db"));
    EXPECT_EQ(store.values(Hive::CurrentUser, "ControlPanel\\Home"),
              (std::vector<platform::NamedValue>{
                  {"ColorScheme", Value::string(scheme.colors)},
                  {"Scheme", Value::string("/mine.xml")},
              }));
}

}  // namespace
}  // namespace bravik
