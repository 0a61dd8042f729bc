// file_chooser_test.cpp - the file chooser driven with keys over a made-up folder.
#include "console/editors/file_chooser.h"

#include <sys/stat.h>

#include <QListWidget>
#include <QMenu>
#include <QTest>

#include "console/editors/tests/editor_test_fixture.h"
#include "resources/bravikmc_ids.h"
#include "ui/menu_builder.h"
#include "ui/soft_key_bar.h"

namespace bravik::console {
namespace {

using namespace resources::ids::bravikmc;

class FileChooserTest : public testing::EditorTest {
protected:
    // The entries differ in what keeps them out of a list: ".hidden-tool" is executable and lacks
    // only the hidden switch, "pipe" needs the system switch, and the plain files need another
    // filter than Applications.
    FileChooserTest() {
        m_home.write("top/Music/a.txt", "");
        m_home.write("top/backup", "#!/bin/sh\n");
        ::chmod(m_home.file("top/backup").c_str(), 0755);
        m_home.write("top/readme.txt", "");
        m_home.write("top/Bell.OGA", "");
        m_home.write("top/.hidden-tool", "#!/bin/sh\n");
        ::chmod(m_home.file("top/.hidden-tool").c_str(), 0755);
        ::mkfifo(m_home.file("top/pipe").c_str(), 0600);
        ::mkdir(m_home.file("top/empty").c_str(), 0755);
    }

    // The texts are read from the list widget, so the tests compare what is displayed. Folders
    // carry no mark here; only their place before the files shows them.
    static std::vector<std::string> listed(const FileChooser& chooser) {
        std::vector<std::string> names;
        for (int row = 0; row < chooser.list().count(); ++row) {
            names.push_back(chooser.list().item(row)->text().toStdString());
        }
        return names;
    }

    // The key goes to the list and not to the dialog, so the chooser has to pick up Backspace from
    // its list.
    static void pressBack(FileChooser& chooser) {
        QTest::keyClick(&chooser.list(), Qt::Key_Backspace);
    }
};

TEST_F(FileChooserTest, ApplicationChooserListsFoldersThenProgramsAndHidesTheRest) {
    FileChooser chooser(nullptr, context, FileChooser::Variant::Applications);
    chooser.show();
    // The application chooser starts at the root, which is the empty string.
    EXPECT_EQ(chooser.folder(), "");
    chooser.showFolder(m_home.file("top"));
    EXPECT_EQ(listed(chooser), (std::vector<std::string>{"empty", "Music", "backup"}));

    chooser.runCommand(kShowHidden);
    EXPECT_EQ(listed(chooser),
              (std::vector<std::string>{"empty", "Music", ".hidden-tool", "backup"}));
    // The command is a toggle: this second run hides the dot files again, so the next list shows
    // the effect of the filter alone.
    chooser.runCommand(kShowHidden);
    chooser.runCommand(kAllFilesFilter);
    EXPECT_EQ(listed(chooser),
              (std::vector<std::string>{"empty", "Music", "backup", "Bell.OGA", "readme.txt"}));
    // Special entries have a switch of their own; showing all files was not enough to list "pipe".
    chooser.runCommand(kShowSystem);
    EXPECT_EQ(listed(chooser), (std::vector<std::string>{"empty", "Music", "backup", "Bell.OGA",
                                                         "pipe", "readme.txt"}));

    // The menu shows what is in force.
    QMenu* menu = chooser.popupMenu();
    // The lambda below dereferences the menu, so the test must stop here if there is none.
    ASSERT_NE(menu, nullptr);
    // The marks are read after the right soft key has opened the menu and its events have run.
    chooser.softKeys().press(ui::SoftKeyBar::Side::Right);
    QApplication::processEvents();
    const auto checked = [&](unsigned id) { return ui::findCommand(*menu, id)->isChecked(); };
    EXPECT_TRUE(checked(kAllFilesFilter));
    // Choosing one filter takes the mark from the other, whereas the two switches keep separate
    // marks.
    EXPECT_FALSE(checked(kApplicationsFilter));
    EXPECT_TRUE(checked(kShowSystem));
    EXPECT_FALSE(checked(kShowHidden));
    // The popup is closed before the chooser is destroyed.
    menu->hide();
}

TEST_F(FileChooserTest, OpenGoesIntoFoldersAndBackClimbsOutToCancelAtTheRoot) {
    FileChooser chooser(nullptr, context, FileChooser::Variant::Applications);
    chooser.show();
    chooser.showFolder(m_home.file("top"));
    chooser.list().setCurrentRow(0);  // "empty"
    // Return on a folder moves into it and leaves the chooser open.
    QTest::keyClick(&chooser.list(), Qt::Key_Return);
    EXPECT_EQ(chooser.folder(), m_home.file("top/empty"));
    EXPECT_EQ(chooser.list().count(), 0);
    // Nothing to open: the soft key has no command.
    EXPECT_TRUE(chooser.softKeys().text(ui::SoftKeyBar::Side::Left).isEmpty());

    pressBack(chooser);
    EXPECT_EQ(chooser.folder(), m_home.file("top"));
    // The list has entries again, so the left soft key gets its command back.
    EXPECT_FALSE(chooser.softKeys().text(ui::SoftKeyBar::Side::Left).isEmpty());

    // "/bin" is one level below the root, so the first Back reaches the root with the chooser
    // still open and the second has nowhere to climb and cancels.
    chooser.showFolder("/bin");
    pressBack(chooser);
    EXPECT_EQ(chooser.folder(), "");
    EXPECT_TRUE(chooser.isVisible());
    pressBack(chooser);
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_EQ(chooser.result(), QDialog::Rejected);
}

TEST_F(FileChooserTest, OpenOnAFileClosesWithItsPath) {
    FileChooser chooser(nullptr, context, FileChooser::Variant::Applications);
    chooser.show();
    chooser.showFolder(m_home.file("top"));
    // Row 2 is "backup", the first entry after the folders "empty" and "Music".
    chooser.list().setCurrentRow(2);
    chooser.runCommand(kDoneCommand);
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(chooser.resultPath(), m_home.file("top/backup"));
}

TEST_F(FileChooserTest, SoundChooserHidesDotFilesAndRemembersItsFolder) {
    m_home.write("sounds/alarms/Ring.ogg", "");
    m_home.write("sounds/alarms/.quiet.wav", "");
    m_home.write("sounds/alarms/notes.txt", "");
    ::mkfifo(m_home.file("sounds/alarms/pipe.ogg").c_str(), 0600);
    {
        // The inner block ends the first chooser, so the second can know the folder only through
        // the settings they share.
        FileChooser chooser(nullptr, context, FileChooser::Variant::Sounds);
        chooser.show();
        // Nothing remembered, no Sounds folder: the application-data folder.
        EXPECT_EQ(chooser.folder(), m_home.file(".local/share"));
        chooser.showFolder(m_home.file("sounds/alarms"));
        // The pipe is listed without running the system switch, unlike in the application chooser.
        // The suffix filter drops "notes.txt" and the hidden switch ".quiet.wav".
        EXPECT_EQ(listed(chooser), (std::vector<std::string>{"pipe.ogg", "Ring.ogg"}));
        chooser.runCommand(kShowHidden);
        EXPECT_EQ(listed(chooser),
                  (std::vector<std::string>{".quiet.wav", "pipe.ogg", "Ring.ogg"}));
        // Hiding the dot files again makes row 1 "Ring.ogg"; with them shown it would be
        // "pipe.ogg".
        chooser.runCommand(kShowHidden);
        chooser.list().setCurrentRow(1);
        chooser.runCommand(kDoneCommand);
        EXPECT_EQ(chooser.resultPath(), m_home.file("sounds/alarms/Ring.ogg"));
    }
    FileChooser again(nullptr, context, FileChooser::Variant::Sounds);
    // The folder is set by the constructor; this chooser is never shown.
    EXPECT_EQ(again.folder(), m_home.file("sounds/alarms"));
}

TEST_F(FileChooserTest, SoundChooserOpensAtTheCurrentSound) {
    m_home.write("remembered/a.oga", "");
    rememberSoundFolder(m_settings, m_home.file("remembered"));
    // "Gong.oga" sorts last and "Alarm.oga" first, so a selected sound cannot be confused with the
    // default first row.
    for (const char* name : {"Alarm.oga", "Bell.oga", "Chime.oga", "Gong.oga"}) {
        m_home.write(std::string("bells/") + name, "");
    }
    // A name is matched only in the folder the sound names. For "bells/old/Gong.oga" the chooser
    // climbs to "bells" but selects "Alarm.oga", although a "Gong.oga" is there.
    const struct {
        const char* name;
        std::string current;
        std::string folder;
        const char* selected;
    } kCases[] = {
        {"in its folder, selected", m_home.file("bells/Gong.oga"), m_home.file("bells"),
         "Gong.oga"},
        {"a sound that is gone: its folder", m_home.file("bells/Gone.oga"), m_home.file("bells"),
         "Alarm.oga"},
        {"a folder that is gone: the nearest one there is", m_home.file("bells/old/Gong.oga"),
         m_home.file("bells"), "Alarm.oga"},
        {"no sound: the remembered folder", "", m_home.file("remembered"), "a.oga"},
        {"a relative sound names no folder", "Gong.oga", m_home.file("remembered"), "a.oga"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        FileChooser chooser(nullptr, context, FileChooser::Variant::Sounds, c.current);
        chooser.show();
        EXPECT_EQ(chooser.folder(), c.folder);
        // An empty list would have no current item, and the next checks dereference it.
        ASSERT_NE(chooser.list().currentItem(), nullptr);
        EXPECT_EQ(chooser.list().currentItem()->text().toStdString(), c.selected);
        // Qt keeps the current item and the selection separately, so both are checked.
        EXPECT_TRUE(chooser.list().currentItem()->isSelected());
    }
}

}  // namespace
}  // namespace bravik::console
