// task_list_test.cpp - the task list: order, selection keys, paging, removal, files that cannot
// be loaded, following the folder, stale temporary files and the cost of a selection change.
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "console/tests/console_fixture.h"
#include "platform/data_folders.h"
#include "resources/bravikmc_ids.h"
#include "ui/color_contrast.h"
#include "ui/menu_builder.h"
#include "ui/theme_scheme.h"

namespace bravik::console::testing {
namespace {

using taskdoc::TaskState;

// Drives the task list through files on disk, keys, mouse and scroll bars, and checks names,
// selection, status line and painted pixels. A test writes its task files and then calls
// openWindow(), which loads them; files changed later reach the list by a refresh, by its
// following the folder, or when an action touches their entry. Some updates and all repaints come
// through the event loop, so those tests wait for a condition instead of checking at once. The
// pixel helpers locate an entry by adding up the heights of the entries above it.
class TaskListTest : public ConsoleFixture {
protected:
    std::string status() { return m_window->statusLine().text().toStdString(); }

    // The pixels of exactly this colour in the entry's row, as the list draws it now.
    int pixelsOf(int index, const QColor& colour) {
        const QImage image = list().viewport()->grab().toImage();
        int top = 0;
        // The entry at topIndex() starts at y 0, so only the heights from there on count: with top
        // index 2 and heights of 40, entry 4 starts at 80. The index must not lie above
        // topIndex(), or the loop adds nothing and the top row is measured instead.
        for (int i = list().topIndex(); i < index; ++i) {
            top += list().entryHeight(i);
        }
        int found = 0;
        // The limit by the image height keeps to the visible part of a cut-off entry; an entry
        // wholly below the viewport gives 0.
        for (int y = top; y < top + list().entryHeight(index) && y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The comparison yields 0 or 1 and is exact, so the blended pixels at the edges of
                // smoothed glyphs are not counted.
                found += image.pixelColor(x, y).rgb() == colour.rgb();
            }
        }
        return found;
    }

    // The contrast of the entry's text as painted: the selected entry's own background, taken at
    // its right edge, against the pixel of its text area that stands out most from it (the core
    // of a glyph, where the pen's colour is drawn unblended).
    double paintedSelectedTextContrast(int index) {
        // The selection comes before the grab, since it changes the colours of the entry and may
        // scroll the list.
        list().selectItem(index);
        const QImage image = list().viewport()->grab().toImage();
        int top = 0;
        for (int i = list().topIndex(); i < index; ++i) {
            top += list().entryHeight(i);
        }
        // Not limited to the image, unlike in pixelsOf(), so the entry has to be fully visible;
        // the test using this lists two.
        const int bottom = top + list().entryHeight(index);
        const QColor background = image.pixelColor(image.width() - 2, top + 1);
        // The text starts right of the icon.
        const int left = 4 + list().iconSize().width() + 4;
        // 1 is the ratio of two equal colours, so a result of 1 means that no text stood out at
        // all.
        double highest = 1;
        for (int y = top; y < bottom; ++y) {
            // The icon is left out because its pixels could contrast with the background more than
            // the text does.
            for (int x = left; x < image.width(); ++x) {
                highest = std::max(highest, ui::contrastRatio(image.pixelColor(x, y), background));
            }
        }
        return highest;
    }
};

TEST_F(TaskListTest, ListsInLocaleOrderIgnoringCaseWithOneLinePerSchedule) {
    writeTask("beta", {});
    writeTask("Alpha", {"minutes=\"0\" hours=\"8\" daysOfWeek=\"1-5\""});
    writeTask(
        "alpha2",
        {"minutes=\"0\" hours=\"8\"", "minutes=\"30\" hours=\"9\"", "minutes=\"0\" hours=\"12\""},
        TaskState::Disabled, true);
    openWindow();
    EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "alpha2", "beta"}));
    EXPECT_EQ(list().itemAt(0)->lines(), (std::vector<std::string>{"8:00 AM on weekdays"}));
    EXPECT_EQ(list().itemAt(1)->lines().size(), 3u);
    EXPECT_EQ(list().itemAt(1)->iconIndex(), 3);  // a disabled alarm
    EXPECT_TRUE(list().itemAt(2)->lines().empty());
    EXPECT_EQ(list().itemAt(2)->iconIndex(), 0);
    // The height grows with the schedule lines: three here against none for "beta".
    EXPECT_GT(list().entryHeight(1), list().entryHeight(2));
    // Loading selects nothing.
    EXPECT_EQ(list().selectedIndex(), -1);
    EXPECT_TRUE(m_boxes.shown().empty());
}

TEST_F(TaskListTest, SelectionKeys) {
    for (const char* name : {"a", "b", "c", "d"}) {
        writeTask(name, {"minutes=\"0\""});
    }
    openWindow();
    // The steps build on each other, each starting from the selection the one before left: none,
    // 0, 1, 3, 3, 2, 0, 0. A step inserted or moved changes what the later ones expect.
    const struct {
        const char* name;
        Qt::Key key;
        int selected;
    } kSteps[] = {
        {"Down from none", Qt::Key_Down, 0},   {"Down", Qt::Key_Down, 1}, {"End", Qt::Key_End, 3},
        {"Down at the last", Qt::Key_Down, 3}, {"Up", Qt::Key_Up, 2},     {"Home", Qt::Key_Home, 0},
        {"Up at the first", Qt::Key_Up, 0},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.name);
        press(step.key);
        EXPECT_EQ(list().selectedIndex(), step.selected);
    }
    // After Refresh nothing is selected, and Up selects the last entry.
    press(Qt::Key_Asterisk);
    EXPECT_EQ(list().selectedIndex(), -1);
    // From no selection Up goes to the last of the four entries, while Down in the first step went
    // to the first.
    press(Qt::Key_Up);
    EXPECT_EQ(list().selectedIndex(), 3);
}

TEST_F(TaskListTest, PageDownAndPageUpStepByWhatFitsAndScrollTheSelectionIntoView) {
    for (int i = 0; i < 30; ++i) {
        // Counting from 100 keeps the numbers at three digits, so the sorted order is the order of
        // creation.
        writeTask("task " + std::to_string(100 + i), {"minutes=\"0\""});
    }
    openWindow();
    const int height = list().viewport()->height();
    const int entry = list().entryHeight(0);  // all entries are alike
    // Whole entries only: a height of 400 with entries of 36 gives 11.
    const int perPage = height / entry;
    // With a single entry per page, paging could not be told from the arrow keys.
    ASSERT_GT(perPage, 1);
    EXPECT_TRUE(list().verticalScrollBar()->isVisible());

    press(Qt::Key_PageDown);  // nothing selected: the last entry
    EXPECT_EQ(list().selectedIndex(), 29);
    press(Qt::Key_Home);
    press(Qt::Key_PageDown);
    // From entry 0 the page goes to the first entry that did not fully fit: 11 in the example.
    // With 11 fitting, the list then has to start at entry 1.
    EXPECT_EQ(list().selectedIndex(), perPage);
    // The new selection is the last visible entry.
    EXPECT_EQ(list().topIndex(), perPage - (height / entry) + 1);
    press(Qt::Key_PageUp);
    // Page Up rounds the other way, so in the example it would go 12 entries up from 11 and stops
    // at the first.
    EXPECT_EQ(list().selectedIndex(), 0);
    EXPECT_EQ(list().topIndex(), 0);
    press(Qt::Key_PageUp);  // at the first entry: nothing
    EXPECT_EQ(list().selectedIndex(), 0);
    press(Qt::Key_End);
    EXPECT_EQ(list().topIndex(), list().maximumTopIndex());
    press(Qt::Key_PageUp);
    // Upwards, the entry at which the heights above the selection first reach the client height.
    EXPECT_EQ(list().selectedIndex(), 29 - (height + entry - 1) / entry);
}

TEST_F(TaskListTest, TheVerticalBarScrollsByWholeEntriesAndLeavesTheSelection) {
    for (int i = 0; i < 20; ++i) {
        writeTask("task " + std::to_string(100 + i), {"minutes=\"0\""});
    }
    openWindow();
    press(Qt::Key_Down);
    QScrollBar* bar = list().verticalScrollBar();
    // All entries are equally high, so the height of one also stands for the average that the bar
    // counts with.
    const int average = list().entryHeight(0);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(list().topIndex(), 1);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);  // does nothing
    EXPECT_EQ(list().topIndex(), 1);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(list().topIndex(), list().maximumTopIndex());
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // not past the maximum
    EXPECT_EQ(list().topIndex(), list().maximumTopIndex());
    // Dragging the thumb rounds up to the next whole entry.
    bar->setSliderDown(true);
    // The bar counts in pixels. With entries of 36 the thumb is let go at 73, one pixel past entry
    // 2, so the list goes to entry 3 and the bar itself settles at 108.
    bar->setSliderPosition(2 * average + 1);
    bar->setSliderDown(false);
    EXPECT_EQ(list().topIndex(), 3);
    EXPECT_EQ(bar->value(), 3 * average);
    // Entry 0 has been scrolled out of view but is still selected: the bar moves the view only.
    EXPECT_EQ(list().selectedIndex(), 0);
}

TEST_F(TaskListTest, RemovingTheSelectedLastEntrySelectsTheNewLastAndTheOnlyEntryNone) {
    writeTask("a", {});
    writeTask("b", {});
    openWindow();
    press(Qt::Key_End);
    // The selected index 1 no longer exists afterwards, so the selection falls back to 0.
    list().removeItem(1);
    EXPECT_EQ(list().selectedIndex(), 0);
    list().removeItem(5);  // past the end: nothing
    EXPECT_EQ(list().count(), 1);
    list().removeItem(0);
    EXPECT_EQ(list().selectedIndex(), -1);
    EXPECT_EQ(list().count(), 0);
}

TEST_F(TaskListTest, RemovingASelectedMiddleEntryKeepsTheIndex) {
    writeTask("a", {});
    writeTask("b", {});
    writeTask("c", {});
    openWindow();
    // Two presses from no selection select index 1, "b". After its removal "c" has moved up into
    // that index.
    press(Qt::Key_Down, 2);
    list().removeItem(1);
    EXPECT_EQ(list().selectedIndex(), 1);
    EXPECT_EQ(list().itemAt(1)->name(), "c");
}

TEST_F(TaskListTest, UnreadableFilesAreListedGreyedWithOneNoticeAndTheirReasonWhenSelected) {
    // The names sort after "good" and among themselves in this order, so case n is entry n + 1 of
    // the list. A null reason means that the wording for a cut-off document is not pinned, only
    // its beginning.
    const struct {
        const char* name;
        const char* document;
        const char* reason;
    } kCases[] = {
        {"hours", "<task appname=\"x\"><schedules><schedule hours=\"25\"/></schedules></task>",
         "the attribute 'hours' is not valid (format error 8)"},
        {"other", "<note/>", "the file is not a task document (format error 1)"},
        {"torn", "<task", nullptr},
    };
    writeTask("good", {"minutes=\"0\""});
    for (const auto& c : kCases) {
        std::ofstream(taskPath(c.name), std::ios::binary) << c.document;
    }
    openWindow();
    EXPECT_EQ(names(), (std::vector<std::string>{"good", "hours", "other", "torn"}));
    EXPECT_TRUE(m_boxes.shown().empty());
    EXPECT_EQ(status(), "Task files that can't be loaded: 3");
    // Refresh says it once again, in the status line only.
    press(Qt::Key_F8);
    EXPECT_TRUE(m_boxes.shown().empty());
    EXPECT_EQ(status(), "Task files that can't be loaded: 3");

    // Greyed: the unreadable entries are drawn in the grey of disabled ones, the good one not.
    const ListAppearance& look = list().appearance();
    // If both colours were the same, the pixel counts below could not tell a greyed entry from a
    // normal one.
    ASSERT_NE(look.greyText, look.text);
    // Nothing is selected after the refresh, so the entries are drawn in their plain colours and
    // not in those of a selection.
    EXPECT_GT(pixelsOf(0, look.text), 0);
    EXPECT_EQ(pixelsOf(0, look.greyText), 0);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(list().itemAt(i)->unreadable());
        EXPECT_GT(pixelsOf(i, look.greyText), 0);
        EXPECT_EQ(pixelsOf(i, look.text), 0);
    }

    // Selected, each says why; Edit opens nothing and shows no box.
    press(Qt::Key_Down);
    EXPECT_EQ(status(), "");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        press(Qt::Key_Down);
        ASSERT_EQ(list().itemAt(list().selectedIndex())->name(), c.name);
        if (c.reason) {
            EXPECT_EQ(status(), "Can't load: " + std::string(c.reason));
        } else {
            // Streamed so that a failure shows the actual text.
            EXPECT_TRUE(status().starts_with("Can't load: ")) << status();
        }
        // Return is the edit key; on an unreadable entry the editor must not run.
        press(Qt::Key_Return);
        EXPECT_EQ(m_editors.runs(), 0);
    }
    EXPECT_TRUE(m_boxes.shown().empty());
}

TEST_F(TaskListTest, AFileSpoiltAfterLoadingIsListedAsUnreadableOnEdit) {
    writeTask("later", {"minutes=\"0\""});
    openWindow();
    // The temporary stream is closed at the end of the statement, so the new content is on disk
    // before the keys are pressed. The list still holds what it loaded earlier, and only a fresh
    // read on Edit can find the bad hour.
    std::ofstream(taskPath("later"), std::ios::binary)
        << "<task appname=\"x\"><schedules><schedule hours=\"25\"/></schedules></task>";
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(m_editors.runs(), 0);
    EXPECT_TRUE(m_boxes.shown().empty());
    ASSERT_EQ(list().count(), 1);
    EXPECT_TRUE(list().itemAt(0)->unreadable());
    // The entry turns unreadable in place and stays selected, so the status line gives its reason
    // at once.
    EXPECT_EQ(list().selectedIndex(), 0);
    EXPECT_EQ(status(), "Can't load: the attribute 'hours' is not valid (format error 8)");
}

TEST_F(TaskListTest, AnUnreadableFileCanBeDeletedButNotEdited) {
    writeTask("good", {});
    std::ofstream(taskPath("torn", TaskState::Disabled), std::ios::binary) << "<task";
    openWindow();
    // "torn" sorts after "good", so the second press selects it.
    press(Qt::Key_Down, 2);
    // Whether Edit is enabled depends on the selection, so the menu is updated after the keys.
    m_window->updateActionsMenu(m_window->actionsMenu());
    EXPECT_FALSE(
        ui::findCommand(m_window->actionsMenu(), resources::ids::bravikmc::kEdit)->isEnabled());
    // Queued before the command, because Delete asks its question while it runs.
    m_boxes.answer(ui::MessageAnswer::Yes);
    choose(resources::ids::bravikmc::kDelete);
    EXPECT_FALSE(exists(taskPath("torn", TaskState::Disabled)));
    EXPECT_EQ(names(), (std::vector<std::string>{"good"}));
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], "Are you sure you want to permanently delete 'torn'?");
}

TEST_F(TaskListTest, TheListFollowsFilesAddedRemovedAndRenamedByOthers) {
    writeTask("a", {});
    writeTask("c", {});
    openWindow();
    press(Qt::Key_Down, 2);
    // Changes by others are noticed only while events are processed, so each expectation waits up
    // to two seconds for the names to match.
    auto follows = [&](const std::vector<std::string>& expected) {
        return QTest::qWaitFor([&] { return names() == expected; }, 2000);
    };

    // "b" goes in ahead of the selected "c", which moves from index 1 to 2; a selection kept by
    // index alone would end up on "b".
    writeTask("b", {"minutes=\"0\""});
    std::ofstream(taskPath("x"), std::ios::binary) << "<task";
    ASSERT_TRUE(follows({"a", "b", "c", "x"})) << ::testing::PrintToString(names());
    EXPECT_EQ(list().itemAt(1)->lines(), (std::vector<std::string>{"every hour at 0 minutes "
                                                                   "passed the hour"}));
    EXPECT_TRUE(list().itemAt(3)->unreadable());
    // The selection stays on its entry.
    EXPECT_EQ(list().itemAt(list().selectedIndex())->name(), "c");

    // For the list, a new file name is one task gone and another one added, hence the note about
    // "c".
    std::filesystem::rename(taskPath("c"), taskPath("d"));
    ASSERT_TRUE(follows({"a", "b", "d", "x"})) << ::testing::PrintToString(names());
    EXPECT_EQ(status(), "'c' is no longer in the tasks folder.");

    std::filesystem::remove(taskPath("a"));
    // The path for the disabled state differs, but the task's name is the same, so the entry stays
    // and only becomes disabled; the note names just "a".
    std::filesystem::rename(taskPath("b"), taskPath("b", TaskState::Disabled));
    ASSERT_TRUE(follows({"b", "d", "x"})) << ::testing::PrintToString(names());
    EXPECT_FALSE(list().itemAt(0)->enabled());
    EXPECT_EQ(status(), "'a' is no longer in the tasks folder.");
    EXPECT_TRUE(m_boxes.shown().empty());

    // A folder's worth copied in at once is loaded in steps, as at the start.
    for (int i = 0; i < 200; ++i) {
        writeTask("many" + std::to_string(i), {});
    }
    // The three entries left plus the 200 new ones.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list().count() == 203; }, 2000)) << list().count();
}

TEST_F(TaskListTest, AnActionOnAnEntryWhoseFileWentAwayDropsItWithANote) {
    // Two different actions have to notice the missing file. Each pass writes both tasks anew and
    // opens a new window.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_3}) {
        SCOPED_TRACE(key);
        writeTask("gone", {});
        writeTask("kept", {});
        openWindow();
        press(Qt::Key_Down);
        // Before the list has followed the folder.
        std::filesystem::remove(taskPath("gone"));
        press(key);
        EXPECT_EQ(names(), (std::vector<std::string>{"kept"}));
        EXPECT_EQ(status(), "'gone' is no longer in the tasks folder.");
        EXPECT_EQ(m_editors.runs(), 0);
        EXPECT_TRUE(m_boxes.shown().empty());
        // Removed so that the next pass starts from an empty folder.
        std::filesystem::remove(taskPath("kept"));
    }
}

TEST_F(TaskListTest, ALongListLoadsItsFirstScreenAtOnceAndTheRestInStepsInOrder) {
    std::vector<std::string> expected;
    for (int i = 0; i < 400; ++i) {
        // Room for "t399" and its terminator with some to spare; the zero padding makes the sorted
        // order the numeric one, "t010" before "t100".
        char name[8];
        std::snprintf(name, sizeof name, "t%03d", i);
        writeTask(name, {"minutes=\"0\""});
        expected.push_back(name);
    }
    openWindow();
    // Loaded again so that the state right after the call can be checked, before the event loop
    // has brought in the rest.
    list().loadTaskList();
    EXPECT_TRUE(list().loading());
    EXPECT_GE(list().count(), 16);
    EXPECT_LT(list().count(), 400);
    // Keys work on what is listed so far.
    press(Qt::Key_Down, 2);
    // Two presses from no selection; this index has to survive the remaining entries arriving.
    EXPECT_EQ(list().selectedIndex(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list().loading(); }, 20000));
    EXPECT_EQ(names(), expected);
    // The later steps add entries after the selected one, so neither its index nor the selection
    // changes.
    EXPECT_EQ(list().selectedIndex(), 1);

    // End goes to the end of the whole list.
    list().loadTaskList();
    ASSERT_TRUE(list().loading());
    press(Qt::Key_End);
    // No wait in between: End itself has to finish the loading, as the last entry is not known
    // before that.
    EXPECT_FALSE(list().loading());
    EXPECT_EQ(list().selectedIndex(), 399);

    // An action first lists everything: a new task that replaces one not listed yet replaces
    // its entry, and no load fails afterwards.
    list().loadTaskList();
    ASSERT_TRUE(list().loading());
    // Plays the user in the editor: the new task gets the name of the last existing one, which is
    // not listed yet at this moment. The flags report the change, so that the task is saved.
    m_editors.onEdit([](TaskModel& model) {
        model.name = "t399";
        return EditorFlags(EditorFlags::NameChanged | EditorFlags::FieldsChanged);
    });
    press(Qt::Key_2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list().loading(); }, 20000));
    // Still 400 names, with "t399" in it once: the entry was replaced and not doubled.
    EXPECT_EQ(names(), expected);
    // The streamed part is evaluated only on failure, when there is at least one box, so front()
    // is not reached on an empty list.
    EXPECT_TRUE(m_boxes.shown().empty()) << m_boxes.texts().front();
}

TEST_F(TaskListTest, AnImpossibleDateIsListedWithTheReason) {
    // April has 30 days, so the date can never come. The file itself is valid, and the entry is
    // listed with a remark instead of as unreadable.
    writeTask("april", {"minutes=\"0\" hours=\"8\" days=\"31\" months=\"4\" years=\"2011\""});
    openWindow();
    ASSERT_EQ(list().count(), 1);
    EXPECT_EQ(list().itemAt(0)->lines(),
              (std::vector<std::string>{"8:00 AM on 4/31/2011, a date that never occurs"}));
    EXPECT_TRUE(m_boxes.shown().empty());
}

TEST_F(TaskListTest, LoadingRemovesTemporaryFilesOlderThanAnHour) {
    const std::string folder = m_tasks.tasksFolder();
    std::ofstream(folder + "/.~bravik-old") << "x";
    std::ofstream(folder + "/.~bravik-new") << "x";
    std::ofstream(folder + "/.other") << "x";
    // 61 minutes is just past the limit of an hour. The new file has the same prefix but is too
    // young, and ".other" is five hours old but has another name, so both conditions have to hold
    // for a removal.
    std::filesystem::last_write_time(
        folder + "/.~bravik-old",
        std::filesystem::file_time_type::clock::now() - std::chrono::minutes(61));
    std::filesystem::last_write_time(
        folder + "/.other", std::filesystem::file_time_type::clock::now() - std::chrono::hours(5));
    openWindow();
    EXPECT_FALSE(exists(folder + "/.~bravik-old"));
    EXPECT_TRUE(exists(folder + "/.~bravik-new"));
    EXPECT_TRUE(exists(folder + "/.other"));
}

TEST_F(TaskListTest, ASelectionChangeRepaintsAtMostTwoEntries) {
    for (int i = 0; i < 6; ++i) {
        writeTask("task " + std::to_string(i), {"minutes=\"0\""});
    }
    openWindow();
    // Lets the painting from the opening finish, so that it is not counted later.
    QTest::qWait(20);
    // Gives the measured key press an old entry to leave as well as a new one to reach.
    press(Qt::Key_Down);
    QTest::qWait(20);
    list().resetPaintedItemCount();
    press(Qt::Key_Down);
    // Qt paints later from the event loop, so the count is still 0 right after the key press.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list().paintedItemCount() > 0; }, 1000));
    EXPECT_GE(list().paintedItemCount(), 1);
    // The entry losing the selection and the one gaining it; a higher count means that more than
    // the change was repainted.
    EXPECT_LE(list().paintedItemCount(), 2);
}

TEST_F(TaskListTest, ANameWiderThanTheWindowGivesAHorizontalScrollBar) {
    writeTask("short", {});
    openWindow();
    EXPECT_FALSE(list().horizontalScrollBar()->isVisible());
    writeTask(std::string(80, 'W'), {});
    // The refresh loads the new file at once, without waiting for the list to follow the folder.
    press(Qt::Key_F8);
    EXPECT_TRUE(list().horizontalScrollBar()->isVisible());
    // Keys do not move it; the bar does.
    press(Qt::Key_End);
    EXPECT_EQ(list().horizontalOffset(), 0);
    list().horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // One arrow step of the bar moves the list by 5 pixels.
    EXPECT_EQ(list().horizontalOffset(), 5);
}

TEST_F(TaskListTest, ASelectedDisabledEntryIsReadableInEachShippedScheme) {
    writeTask("Backup", {"minutes=\"0\" hours=\"2\""});
    writeTask("Report", {"minutes=\"15\" hours=\"8\""}, TaskState::Disabled);
    for (const char* name : {"light", "dark", "contrast"}) {
        SCOPED_TRACE(name);
        const platform::ShippedScheme scheme = platform::shippedScheme(BRAVIK_SOURCE_SCHEMES, name);
        // All three values are written for each scheme, so nothing of the previous one is mixed
        // into the next; the window is opened after that to take them up.
        for (const auto& [value, path] : {std::pair{ui::kSchemeValue, scheme.home},
                                          std::pair{ui::kColorSchemeValue, scheme.colors},
                                          std::pair{ui::kBackgroundImageValue, scheme.picture}}) {
            m_settings.write(settings::Hive::CurrentUser, ui::kHomeKey, value,
                             settings::Value::string(path));
        }
        openWindow();
        ASSERT_EQ(names(), (std::vector<std::string>{"Backup", "Report"}));
        // The helper selects the entry it measures, so the two values come from two separate
        // grabs, each with its own entry selected.
        const double enabled = paintedSelectedTextContrast(0);
        const double disabled = paintedSelectedTextContrast(1);
        EXPECT_GE(disabled, ui::kReadableContrast) << "enabled " << enabled;
        // Still greyed: less contrast than an enabled entry's.
        EXPECT_LT(disabled, enabled);
    }
}

TEST_F(TaskListTest, APressSelectsAndADoubleClickOpensTheEditorOfTheEntryUnderThePointer) {
    writeTask("Backup", {"minutes=\"0\" hours=\"2\""});
    writeTask("Check mail", {"minutes=\"0,30\""}, TaskState::Disabled);
    writeTask("Wake up", {"minutes=\"30\" hours=\"6\""}, TaskState::Enabled, true);
    openWindow();
    std::vector<std::string> edited;
    // Records which task the editor was given and returns no flags, so the edit counts as one
    // without changes.
    m_editors.onEdit([&](TaskModel& model) {
        edited.push_back(model.name);
        return EditorFlags{};
    });
    // Adds the heights from entry 0, so it is right only while the list is not scrolled; three
    // entries leave it at the top.
    const auto middleOf = [&](int index) {
        int top = 0;
        for (int i = 0; i < index; ++i) {
            top += list().entryHeight(i);
        }
        return QPoint(list().viewport()->width() / 2, top + list().entryHeight(index) / 2);
    };

    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, middleOf(1));
    EXPECT_EQ(list().selectedIndex(), 1);
    // A single click selects but must not open the editor.
    EXPECT_TRUE(edited.empty());

    const struct {
        const char* name;
        int entry;
        const char* edits;
    } kCases[] = {
        {"the selected entry", 1, "Check mail"},
        {"another entry: selected first", 0, "Backup"},
        {"an alarm", 2, "Wake up"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        edited.clear();
        QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, middleOf(c.entry));
        EXPECT_EQ(list().selectedIndex(), c.entry);
        // Comparing the whole vector also shows that one double click opens the editor exactly
        // once.
        EXPECT_EQ(edited, (std::vector<std::string>{c.edits}));
    }

    // Below the last entry nothing is opened and the selection stays.
    edited.clear();
    // Two pixels above the lower edge of the viewport, which three entries do not reach.
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, {},
                       QPoint(10, list().viewport()->height() - 2));
    // Still the alarm from the last case.
    EXPECT_EQ(list().selectedIndex(), 2);
    EXPECT_TRUE(edited.empty());
}

}  // namespace
}  // namespace bravik::console::testing
