// ui_test.cpp - the shared widgets driven by keys: soft keys, menus from resources, full-window
// dialogs, failure boxes and the message-box seam.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "common/faults.h"
#include "common/resource_module.h"
#include "ui/full_window_dialog.h"
#include "ui/guarded.h"
#include "ui/menu_builder.h"
#include "ui/message_boxes.h"
#include "ui/phone_window.h"
#include "ui/soft_key_bar.h"
#include "ui/testing/scripted_message_boxes.h"
#include "ui/text_conversion.h"

namespace bravik::ui {
namespace {

// Drives the shared widgets the way a user would, with key clicks on shown windows, and checks
// what they display, run and return. Tests that need menus or strings share the small resource
// text below and put it in force with a ScopedResourceModule before an id is looked up. Tests of
// failures and scripted answers install recording boxes, so a message becomes an entry to compare
// instead of a modal wait. Where a real dialog or box blocks its caller, a zero timer queued
// beforehand measures it and presses the key from inside its event loop.
constexpr std::string_view kXml = R"(<?xml version="1.0"?>
<resources>
  <string id="1">Error</string>
  <string id="2">Unexpected error.</string>
  <string id="3">Can't update task%n%1</string>
  <menu id="100">
    <popup text="Actions">
      <item id="32775" text="New Task&#9;2"/>
      <separator/>
      <item id="32785" text="Edit"/>
    </popup>
    <popup text="Menu">
      <popup text="Settings">
        <item id="32773" text="Default Background"/>
      </popup>
      <separator/>
      <item id="57665" text="Exit"/>
    </popup>
  </menu>
</resources>
)";

const resources::ResourceData kResources{kXml, {}};

// Keys need an active window to land in, so this waits for activation. The ASSERT returns from
// this helper only: after a failure the calling test is marked failed but still runs on.
void showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

TEST(TextConversionTest, RoundTripsUtf8) {
    // The literal is split before "AM" because a hex escape takes as many hex digits as follow:
    // unsplit, the A would be read as part of \xA0.
    const std::string text =
        "Straße \xE2\x80\xAF 8\xC2\xA0"
        "AM";
    EXPECT_EQ(fromQString(toQString(text)), text);
    // Two UTF-8 bytes become one UTF-16 unit; a byte-by-byte conversion would give a size of 2.
    EXPECT_EQ(toQString("\xC3\xA4").size(), 1);
}

TEST(MenuBuilderTest, KeepsCommandsSeparatorsSubmenusAndShortcutText) {
    resources::ScopedResourceModule module(kResources);
    QWidget owner;
    const auto popups = buildMenuBar(module.module(), 100, &owner);
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[0]->title(), "Actions");
    const QList<QAction*> actions = popups[0]->actions();
    // The separator is an action too, so two items and one separator make 3, and Edit sits at
    // index 2.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(commandOf(actions[0]), 32775u);
    EXPECT_EQ(actions[0]->text(), "New Task\t2");
    // The "2" after the tab is text for the eye only. As a real shortcut it would make the digit
    // key fire the command.
    EXPECT_TRUE(actions[0]->shortcut().isEmpty());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(commandOf(actions[2]), 32785u);

    // The item lies one level down, under Settings, so the search has to descend into submenus.
    QAction* background = findCommand(*popups[1], 32773);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->text(), "Default Background");
    // The command exists, but in the Actions popup: a search stays within the menu it is given.
    EXPECT_EQ(findCommand(*popups[1], 32775), nullptr);
    EXPECT_TRUE(buildMenuBar(module.module(), 101, &owner).empty());
}

TEST(SoftKeyBarTest, F1RunsTheCommandAndF2OpensTheMenuWhoseChoiceIsTriggered) {
    resources::ScopedResourceModule module(kResources);
    PhoneWindow window;
    auto* edit = new QLineEdit;
    window.setContent(edit);
    auto popups = buildMenuBar(module.module(), 100, &window);
    int leftPresses = 0;
    window.softKeys().setLeft("Done", [&] { ++leftPresses; });
    window.softKeys().setRightMenu("Menu", popups[1].get());
    unsigned chosen = 0;
    // QMenu also emits triggered for actions chosen in its submenus, so one connection on the top
    // popup is enough to learn the command.
    QObject::connect(popups[1].get(), &QMenu::triggered,
                     [&](QAction* action) { chosen = commandOf(action); });
    QMenu* prepared = nullptr;
    QObject::connect(&window.softKeys(), &SoftKeyBar::menuAboutToOpen,
                     [&](QMenu* menu) { prepared = menu; });
    showActive(window);
    // Nothing has resized the window, so this is the size it gives itself.
    EXPECT_EQ(window.size(), QSize(240, 320));

    // The key goes to the line edit, not to the window: soft keys have to work while a child
    // widget has the focus.
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(leftPresses, 1);

    // The click has to return with the menu still open. If opening it ran a nested event loop, the
    // test would hang here, before the keys that choose an item.
    QTest::keyClick(edit, Qt::Key_F2);
    EXPECT_EQ(prepared, popups[1].get());
    ASSERT_EQ(QApplication::activePopupWidget(), popups[1].get());
    // Settings, then Exit (the separator is skipped).
    QTest::keyClick(popups[1].get(), Qt::Key_Down);
    QTest::keyClick(popups[1].get(), Qt::Key_Down);
    QTest::keyClick(popups[1].get(), Qt::Key_Return);
    EXPECT_EQ(chosen, 57665u);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(leftPresses, 1);
}

// A failure that escaped into Qt's event loop would end the test program.
TEST(SoftKeyBarTest, ACommandThatThrowsDoesNotEscape) {
    testing::ScriptedMessageBoxes boxes;
    // Declared after the boxes it installs, so it is destroyed first and the scripted boxes are no
    // longer current when they go away.
    ScopedMessageBoxes installed(boxes);
    PhoneWindow window;
    int runs = 0;
    window.softKeys().setLeft("Go", [&runs] {
        ++runs;
        throw faults::Fault("broken");
    });
    showActive(window);
    QTest::keyClick(&window, Qt::Key_F1);
    QTest::keyClick(&window, Qt::Key_F1);
    // The bar only beeps, shows no box, and the key still runs its command.
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST(FullWindowDialogTest, CoversItsWindowAndClosesWithItsOwnSoftKeys) {
    PhoneWindow window;
    // Differs from the initial 240 by 320, so a dialog that merely took the default size would
    // fail the comparison below.
    window.resize(300, 400);
    showActive(window);
    FullWindowDialog dialog(&window);
    dialog.softKeys().setLeft("Done", [&] { dialog.accept(); });
    dialog.softKeys().setRight("Cancel", [&] { dialog.reject(); });
    int windowPresses = 0;
    // Bound to the same F1 as the dialog's Done. The count must stay 0, which shows that the key
    // does not reach the window beneath.
    window.softKeys().setLeft("Main", [&] { ++windowPresses; });

    for (const auto& [key, expected] :
         {std::pair{Qt::Key_F1, QDialog::Accepted}, std::pair{Qt::Key_F2, QDialog::Rejected}}) {
        SCOPED_TRACE(key);
        QRect covered;
        // Queued before exec, which blocks until the dialog closes; the timer then fires in the
        // dialog's own event loop.
        QTimer::singleShot(0, &dialog, [&, key = key] {
            if (QTest::qWaitForWindowActive(&dialog)) {
                covered = dialog.geometry();
                QTest::keyClick(&dialog, key);
            } else {
                // Ends exec when the dialog never becomes active, so the test fails instead of
                // hanging: -1 is neither Accepted nor Rejected.
                dialog.done(-1);
            }
        });
        EXPECT_EQ(dialog.exec(), expected);
        EXPECT_EQ(covered, window.geometry());
    }
    EXPECT_EQ(windowPresses, 0);
}

TEST(GuardedTest, ShowsTheFailureOfTheActionAndStopsIt) {
    resources::ScopedResourceModule module(kResources);
    testing::ScriptedMessageBoxes boxes;
    ScopedMessageBoxes installed(boxes);
    // String ids for the text, the caption and the general reason. String 3 is "Can't update
    // task%n%1", where %n becomes a line break and %1 the reason, so the fault "Disk full" gives
    // "Can't update task" and "Disk full" on two lines. A failure that is not a fault gets string
    // 2 as its reason, so the "internal" of the standard exception is not shown.
    const FailureMessage message{3, 1, 2};
    const struct {
        const char* name;
        std::function<void()> action;
        const char* text;
    } kCases[] = {
        {"fault", [] { throw faults::Fault("Disk full"); }, "Can't update task\nDisk full"},
        {"system fault", [] { throw faults::W32Fault::fromSystemError(2); },
         "Can't update task\nNo such file or directory"},
        {"standard exception", [] { throw std::runtime_error("internal"); },
         "Can't update task\nUnexpected error."},
        {"anything", [] { throw 42; }, "Can't update task\nUnexpected error."},
    };
    QWidget owner;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's box, so that entry 0 below belongs to this one.
        boxes.clear();
        EXPECT_FALSE(guarded(&owner, message, c.action));
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, c.text);
        EXPECT_EQ(boxes.shown()[0].caption, "Error");
        EXPECT_EQ(boxes.shown()[0].icon, MessageIcon::Error);
        EXPECT_TRUE(boxes.shown()[0].hadParent);
    }
    boxes.clear();
    int runs = 0;
    EXPECT_TRUE(guarded(nullptr, message, [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(boxes.shown().empty());
    // Caption 0: the default caption, which the box supplies.
    EXPECT_FALSE(guarded(nullptr, {3, 0, 2}, [] { throw faults::Fault("x"); }));
    // The successful action above added no box, so the only entry is from this failure.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "");
    EXPECT_FALSE(boxes.shown()[0].hadParent);
}

TEST(MessageBoxesTest, ScriptedAnswersAndTheInstallerRestoresThePreviousBoxes) {
    // Compared by address after the inner block, whose end destroys the installer.
    MessageBoxes* before = &MessageBoxes::current();
    {
        testing::ScriptedMessageBoxes boxes;
        ScopedMessageBoxes installed(boxes);
        EXPECT_EQ(&MessageBoxes::current(), &boxes);
        // One answer for two questions: the first takes the Yes, the second finds nothing left.
        boxes.answer(MessageAnswer::Yes);
        EXPECT_TRUE(askYesNo(nullptr, "Confirm", "Delete?"));
        EXPECT_FALSE(askYesNo(nullptr, "Confirm", "Delete?"));  // the script is used up: No
        showWarning(nullptr, "Warning", "Careful");
        // The warning is recorded as well, though it asks nothing and uses up no answer.
        ASSERT_EQ(boxes.shown().size(), 3u);
        EXPECT_EQ(boxes.shown()[0].icon, MessageIcon::Question);
        EXPECT_EQ(boxes.shown()[0].buttons, MessageButtons::YesNo);
        EXPECT_EQ(boxes.shown()[2].icon, MessageIcon::Warning);
        EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Delete?", "Delete?", "Careful"}));
    }
    EXPECT_EQ(&MessageBoxes::current(), before);
}

TEST(MessageBoxesTest, ARealBoxFitsItsWindowOnceItHasSettled) {
    // QMessageBox sizes itself for a desktop screen when it is shown and again at the layout
    // requests that follow: the box is measured as the user sees it, after those.
    const struct {
        const char* name;
        const char* text;
        MessageIcon icon;
        MessageButtons buttons;
    } kCases[] = {
        {"a question", "Are you sure you want to permanently delete 'Backup'?",
         MessageIcon::Question, MessageButtons::YesNo},
        {"two lines, each wider than the window",
         "Language option will be applied next time when application start.\n"
         "Would you like to restart application right now?",
         MessageIcon::Question, MessageButtons::YesNo},
        {"an error with its reason",
         "Can't update task\nThe schedule never occurs: there is no February 31 in 2027.",
         MessageIcon::Error, MessageButtons::Ok},
        {"German",
         "M\u00f6chten Sie 'Ein Wecker mit einem Namen, der nicht in eine Zeile passt' "
         "wirklich endg\u00fcltig l\u00f6schen?",
         MessageIcon::Question, MessageButtons::YesNo},
        {"short enough as it is", "Saved.", MessageIcon::Information, MessageButtons::Ok},
    };
    PhoneWindow window;
    window.resize(PhoneWindow::kDefaultWidth, PhoneWindow::kDefaultHeight);
    showActive(window);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        QRect box;
        QRect label;
        int labelNeeds = 0;
        // showMessage does not return until its box is closed, so the box is measured and
        // dismissed from a timer that runs inside that wait.
        QTimer::singleShot(0, [&] {
            // The box is created inside showMessage and no pointer to it comes back, so it is
            // looked up as the active modal widget.
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(shown));
            QTest::qWait(100);
            box = shown->frameGeometry();
            // This is the object name Qt itself gives the text label. If the lookup finds nothing,
            // the rectangle stays empty and the check after the box closes fails.
            if (const auto* text = shown->findChild<QLabel*>("qt_msgbox_label")) {
                label = text->geometry();
                // The height the text takes when wrapped at the width the label really got; a
                // smaller actual height would cut off lines.
                labelNeeds = text->heightForWidth(text->width());
            }
            // Has to come last: it closes the box, and with it the geometry to be measured.
            QTest::keyClick(shown, Qt::Key_Escape);
        });
        showMessage({&window, "Bravik", c.text, c.icon, c.buttons});

        const QRect owner = window.frameGeometry();
        EXPECT_GE(box.left(), owner.left())
            << box.x() << " " << box.width() << " in " << owner.x() << " " << owner.width();
        // QRect::right() is left plus width minus 1, on both sides of the comparison: a window 240
        // wide at x 0 ends at 239, and a box may reach 239 too.
        EXPECT_LE(box.right(), owner.right())
            << box.x() << " " << box.width() << " in " << owner.x() << " " << owner.width();
        // Placed over its window, not in the middle of the screen.
        EXPECT_LE(std::abs(box.center().x() - owner.center().x()), 1);
        // One pixel of slack for whole-number centres: a 240-pixel span from 0 has its centre at
        // 119, while a 201-pixel span from 20 has it at 120.
        EXPECT_LE(std::abs(box.center().y() - owner.center().y()), 1);
        // Wrapped, not cut: the text's label is as tall as its lines need.
        ASSERT_FALSE(label.isEmpty());
        EXPECT_LE(labelNeeds, label.height());
    }
}

}  // namespace
}  // namespace bravik::ui
