// reminder_resources_test.cpp - the reminder's resources and their German satellite.
#include <gtest/gtest.h>

#include "common/file_descriptor.h"
#include "common/message_format.h"
#include "common/resource_module.h"
#include "platform/user_folders.h"
#include "resources/reminder_ids.h"
#include "resources/reminder_resources.h"

namespace bravik::reminder {
namespace {

namespace ids = resources::ids::reminder;

// Compares two modules built over the same reminder resources: one stays as built and answers with
// the program's own English, the other also loads the German satellite. Strings, the soft key menu
// and the alarm picture are then asked of both under the same ids. What people read or see must
// differ, while the command ids behind the menu items must stay equal.
constexpr unsigned kStrings[] = {
    ids::kReminderTitle,          ids::kUnexpectedError, ids::kDismissCountdown,
    ids::kCannotCreateMainWindow, ids::kExecutionFailed, ids::kCannotLoadTask,
    ids::kCannotPerformTask,      ids::kCannotNotify,    ids::kCannotSnooze,
};

// The satellites are copied next to the programs, where the tests run too.
std::string programInBin() {
    return files::folderOf(platform::modulePath()) + "/reminder";
}

}  // namespace

TEST(ReminderResourcesTest, TheGermanSatelliteTranslatesEveryStringMenuTextAndPicture) {
    resources::ResourceModule english(resources::reminderResources(), programInBin(),
                                      resources::SatelliteTag::LanguageIdHex);
    resources::ResourceModule german(resources::reminderResources(), programInBin(),
                                     resources::SatelliteTag::LanguageIdHex);
    // 0x0407 is the language id of German (Germany). The test stops here if loading fails, as the
    // comparisons below mean nothing without the satellite; the message shows the path that was
    // tried.
    ASSERT_TRUE(german.loadSatellite(0x0407)) << german.satellitePath(0x0407);

    for (const unsigned id : kStrings) {
        SCOPED_TRACE(id);
        EXPECT_NE(english.string(id), resources::kResourceNotFound);
        EXPECT_NE(german.string(id), english.string(id));
    }
    // The countdown is a template, so both languages are also checked with a number filled in: 5
    // gives "Dismiss - 5" and "Beenden - 5".
    EXPECT_EQ(resources::formatMessage(english.string(ids::kDismissCountdown), {5}), "Dismiss - 5");
    EXPECT_EQ(resources::formatMessage(german.string(ids::kDismissCountdown), {5}), "Beenden - 5");

    const resources::Menu* own = english.menu(ids::kSoftKeys);
    const resources::Menu* translated = german.menu(ids::kSoftKeys);
    // Pointers and sizes are asserted before the loop, which dereferences both menus and indexes
    // items 0 and 1.
    ASSERT_TRUE(own && translated);
    ASSERT_EQ(own->items.size(), 2u);
    ASSERT_EQ(translated->items.size(), 2u);
    const unsigned kCommands[] = {ids::kDismiss, ids::kSnooze};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(own->items[i].id, kCommands[i]);
        EXPECT_EQ(translated->items[i].id, kCommands[i]);
        EXPECT_NE(translated->items[i].text, own->items[i].text);
    }
    EXPECT_EQ(own->items[0].text, "Dismiss");
    EXPECT_EQ(own->items[1].text, "Snooze");

    // The satellite's picture is its own file, next to it.
    const auto ownPicture = english.picture(ids::kAlarmClock);
    const auto germanPicture = german.picture(ids::kAlarmClock);
    EXPECT_FALSE(ownPicture.empty());
    EXPECT_FALSE(germanPicture.empty());
    EXPECT_NE(ownPicture.data(), germanPicture.data());
}

}  // namespace bravik::reminder
