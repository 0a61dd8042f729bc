// settings_test.cpp - the console's Menu: Default Background switching the list between the
// theme's look and the system's, the Language popup and the restart, Help and the About box.
#include <sys/wait.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "common/locale.h"
#include "console/about_box.h"
#include "resources/bravikmc_resources.h"

#include "console/tests/console_fixture.h"
#include "resources/bravikmc_ids.h"
#include "ui/menu_builder.h"
#include "ui/qt_translations.h"
#include "ui/theme_scheme.h"

namespace bravik::console::testing {
namespace {

using namespace resources::ids::bravikmc;

// Three colours that differ from each other, so one sampled pixel tells which part of the scheme
// was drawn: COLOR_DESK below the entries, COLOR_SEL behind the selected one, COLOR_HOMETEXT for
// text. The tests repeat them as QColor literals (#102030 is QColor(0x10, 0x20, 0x30)), so both
// must change together.
constexpr const char* kScheme = R"(<?xml version="1.0"?>
<home>
  <scheme>
    <color name="COLOR_HOMETEXT" value="#F0E000"/>
    <color name="COLOR_DESK" value="#102030"/>
    <color name="COLOR_SEL" value="#A03020"/>
  </scheme>
  <default font-face="DejaVu Sans" font-size="13" target-width="240">
    <format state="selected" fgcolor="COLOR_HOMETEXT" bgcolor="COLOR_SEL"/>
  </default>
  <background bgcolor="COLOR_DESK"/>
</home>
)";

// Tests built on this write the theme and the setting first and open the window afterwards, then
// compare three views of the same state: pixels grabbed from the list, the stored number and the
// menu's check mark.
class SettingsTest : public ConsoleFixture {
protected:
    // Writes all three theme values on each call, so a call in a loop replaces whatever the
    // previous case had set.
    void useScheme(const std::string& home) {
        m_home.write("theme/home.xml", home);
        m_settings.write(settings::Hive::CurrentUser, ui::kHomeKey, ui::kSchemeValue,
                         settings::Value::string(m_home.file("theme/home.xml")));
        m_settings.write(settings::Hive::CurrentUser, ui::kHomeKey, ui::kColorSchemeValue,
                         settings::Value::string(""));
        m_settings.write(settings::Hive::CurrentUser, ui::kHomeKey, ui::kBackgroundImageValue,
                         settings::Value::string(""));
    }
    // The result stays optional, so a comparison with 0u fails when nothing is stored; "off" and
    // "never written" remain distinct.
    std::optional<std::uint32_t> storedBackground() const {
        return settings::readDword(m_settings, settings::Hive::LocalMachine, settings::kBravikKey,
                                   settings::kDefaultBackground);
    }
    // A pixel of the list's viewport as drawn: below the entries, and inside the first one.
    QColor drawnBelowEntries() {
        // grab() makes the viewport paint itself into a pixmap, so the result does not depend on
        // what else is on the screen.
        const QImage image = list().viewport()->grab().toImage();
        // Near the bottom right corner: a 300 by 200 viewport is sampled at (298, 198). This lies
        // below the entries only while they do not fill the viewport; the tests using it list at
        // most one task.
        return image.pixelColor(image.width() - 2, image.height() - 2);
    }
    QColor drawnInFirstEntry() {
        const QImage image = list().viewport()->grab().toImage();
        // Row 1 belongs to the first entry as long as the list is not scrolled, and the right edge
        // keeps clear of the icon and of a short name.
        return image.pixelColor(image.width() - 2, 1);
    }
    bool menuChecked() {
        // Brings the menu up to date without opening it; otherwise the action could still show the
        // state from before the last command.
        m_window->updateActionsMenu(m_window->mainMenu());
        const QAction* action = ui::findCommand(m_window->mainMenu(), kDefaultBackground);
        // False also when the command is not in the menu or cannot be checked, so it takes the
        // expectation of true to prove that the entry exists.
        return action && action->isCheckable() && action->isChecked();
    }
};

TEST_F(SettingsTest, DefaultBackgroundSwitchesBetweenTheThemeAndTheSystemColours) {
    // The scheme has to be in the settings before openWindow(), since the window is expected to
    // come up with it.
    useScheme(kScheme);
    writeTask("Backup", {"minutes=\"0\" hours=\"2\""});
    openWindow();
    // Without a selection the first entry would not be drawn on the selected background that
    // drawnInFirstEntry() looks for.
    list().selectItem(0);
    // A copy from before the switch, so the system colours expected later do not come from
    // whatever the command changes.
    const QPalette palette = list().palette();

    // Absent: the theme's look.
    EXPECT_EQ(drawnBelowEntries(), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(drawnInFirstEntry(), QColor(0xA0, 0x30, 0x20));
    EXPECT_EQ(list().appearance().text, QColor(0xF0, 0xE0, 0x00));
    EXPECT_FALSE(menuChecked());

    // The command flips the setting. An absent value counts as off, so the first run stores 1 and
    // the second stores 0.
    m_window->runCommand(kDefaultBackground);
    EXPECT_EQ(storedBackground(), 1u);
    // The colour group is named because QPalette::color(role) alone would use the palette's
    // current group.
    EXPECT_EQ(drawnBelowEntries(), palette.color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(drawnInFirstEntry(), palette.color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(list().appearance().text, palette.color(QPalette::Active, QPalette::Text));
    EXPECT_TRUE(menuChecked());

    // Twice: back to the theme, and the setting is 0.
    m_window->runCommand(kDefaultBackground);
    // Switching back stores 0 instead of deleting the value; a missing value would fail here.
    EXPECT_EQ(storedBackground(), 0u);
    EXPECT_EQ(drawnBelowEntries(), QColor(0x10, 0x20, 0x30));
    EXPECT_FALSE(menuChecked());
}

TEST_F(SettingsTest, DefaultAlarmOpensTheTemplateEditorAndStartsNoScheduler) {
    openWindow();
    m_window->runCommand(kDefaultAlarm);
    EXPECT_EQ(m_editors.runs(), 1);
    EXPECT_EQ(schedulerStarts(0), 0);
}

TEST_F(SettingsTest, DefaultBackgroundIsReadAtStartAndABrokenSchemeLeavesTheSystemColours) {
    // What fills the list below its entries: the scheme's background, the system's window colour
    // (Default Background), or the desktop colour that a theme without a scheme falls back to.
    enum class Fill { Scheme, SystemWindow, Desktop };
    // One start of the console: the scheme file's text, the stored number and the fill expected
    // from the two together.
    struct Case {
        const char* name;
        const char* scheme;
        std::uint32_t setting;
        Fill fill;
    };
    const Case cases[] = {
        {"theme", kScheme, 0, Fill::Scheme},
        {"set at start", kScheme, 1, Fill::SystemWindow},
        {"any other number is on too", kScheme, 7, Fill::SystemWindow},
        {"a malformed scheme", "<home><scheme>", 0, Fill::Desktop},
        {"a scheme of another root", "<colorscheme/>", 0, Fill::Desktop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scheme and setting are both written before the window is opened, because this test is
        // about what a start reads.
        useScheme(c.scheme);
        // Written even when it is 0: the 7 of the third case would otherwise still be stored for
        // the malformed scheme and turn the system colours on there.
        m_settings.write(settings::Hive::LocalMachine, settings::kBravikKey,
                         settings::kDefaultBackground, settings::Value::dword(c.setting));
        openWindow();
        const QPalette palette = list().palette();
        // The two fallbacks use different palette roles: SystemWindow means Base, the background
        // of lists and text fields, while Desktop means Window, the general background.
        const QColor expected = c.fill == Fill::Scheme ? QColor(0x10, 0x20, 0x30)
                                : c.fill == Fill::SystemWindow
                                    ? palette.color(QPalette::Active, QPalette::Base)
                                    : palette.color(QPalette::Active, QPalette::Window);
        EXPECT_EQ(drawnBelowEntries(), expected);
    }
}

// A console whose program file lies in a folder of its own, with the German satellite next to it.
class LanguageTest : public SettingsTest {
protected:
    // The placeholder makes the folder exist before the satellite is copied, as copy_file()
    // creates no parent folders.
    LanguageTest() {
        m_home.write("program/placeholder", "");
        std::filesystem::copy_file(BRAVIKMC_GERMAN_SATELLITE, folder() + "/bravikmc.0407.mui");
    }
    // The window goes before the module it reads.
    ~LanguageTest() override { m_window.reset(); }
    std::string folder() const { return m_home.file("program"); }
    // The content is a lone "x", so such a file serves tests that only look at names; the German
    // satellite is the one real satellite here.
    void touch(const std::string& name) { m_home.write("program/" + name, "x"); }

    // Takes the place of openWindow() where the window has to read m_module. The language is
    // loaded before the window is built, so its menus and texts start out in it.
    ConsoleMainWindow& openIn(locale::LangId language) {
        // No file of this name is created; the path only supplies the folder and base name from
        // which satellites and help pages are found.
        m_module.emplace(resources::bravikmcResources(), folder() + "/bravikmc");
        // True is expected for 0x0409 as well, although no satellite is copied for it, because
        // that is the program's own language.
        EXPECT_TRUE(m_module->module().loadSatellite(language));
        m_theme.loadTheme();
        m_window = std::make_unique<ConsoleMainWindow>(
            ConsoleServices{m_settings, m_tasks, m_module->module(), m_editors, m_theme});
        m_window->show();
        return *m_window;
    }
    // One entry of the Language popup, with memberwise equality so that a whole popup can be
    // compared as a vector, order included.
    struct Item {
        unsigned command;
        unsigned id;
        std::string text;
        bool checked;
        friend bool operator==(const Item&, const Item&) = default;
    };
    std::vector<Item> languageItems() {
        std::vector<Item> items;
        for (const QAction* action : m_window->languageMenu()->actions()) {
            // An action without the languageId property gives id 0, which matches none of the
            // expected languages.
            items.push_back({ui::commandOf(action), action->property("languageId").toUInt(),
                             action->text().toStdString(), action->isChecked()});
        }
        return items;
    }
    std::optional<std::uint32_t> storedLanguage() const {
        return settings::readDword(m_settings, settings::Hive::LocalMachine, settings::kBravikKey,
                                   settings::kLanguageId);
    }

    // A member of this class is destroyed before those of its bases, m_window among them, which is
    // why the destructor resets the window itself.
    std::optional<resources::ScopedResourceModule> m_module;
};

TEST_F(LanguageTest, ThePopupListsTheSatellitesInTheirOwnNamesWithTheCurrentOneChecked) {
    touch("bravikmc.040c.mui");
    touch("bravikmc.0409.mui");  // the program's own language: nothing new
    // Which names are satellites is the resource module's rule (tested there); a folder named
    // like one is none.
    std::filesystem::create_directory(folder() + "/bravikmc.0416.mui");
    openIn(0x0407);
    ASSERT_NE(m_window->languageMenu(), nullptr);
    m_window->languageMenu()->popup(QPoint(0, 0));  // about to show: rebuilt
    m_window->languageMenu()->hide();
    // The command numbers follow the position in the popup, so the third entry has
    // kFirstLanguageCommand + 2. 0x0409 is both built in and present as a file, yet appears once.
    const std::vector<Item> expected{
        {kFirstLanguageCommand, 0x0407, locale::nativeLanguageName(0x0407), true},
        {kFirstLanguageCommand + 1, 0x0409, locale::nativeLanguageName(0x0409), false},
        {kFirstLanguageCommand + 2, 0x040c, locale::nativeLanguageName(0x040c), false},
    };
    EXPECT_EQ(languageItems(), expected);
    // The expected names come from nativeLanguageName() too, so this pins one of them to a fixed
    // text. rfind() from position 0 only tests the beginning: it gives 0 or npos.
    EXPECT_EQ(expected[0].text.rfind("Deutsch", 0), 0u);

    // Rebuilt on every opening: a satellite added meanwhile appears, nothing is doubled.
    touch("bravikmc.0410.mui");
    m_window->rebuildLanguageMenu();
    ASSERT_EQ(languageItems().size(), 4u);
    EXPECT_EQ(languageItems()[3].id, 0x0410u);
    EXPECT_EQ(languageItems()[3].command, kFirstLanguageCommand + 3);
}

TEST_F(LanguageTest, AGermanMessageBoxIsGermanToItsButtonsAndFitsTheWindow) {
    writeTask("Ein Wecker mit einem Namen, der nicht in eine Zeile passt", {});
    openIn(0x0407);
    // The box is compared with this window's frame at the end, so the window has to be on the
    // screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    // The satellite holds the console's own texts; the words on the standard buttons come from
    // Qt's translations, which are installed separately.
    ASSERT_TRUE(ui::installQtTranslations(0x0407));
    // install() hands back the previous handler, kept here so that it can be put back after the
    // delete.
    ui::MessageBoxes* const scripted = ui::MessageBoxes::install(nullptr);  // the real boxes
    press(Qt::Key_Down);
    std::vector<QString> buttons;
    QString text;
    QRect box;
    // choose(kDelete) does not return until the box is closed, so the checks are queued beforehand
    // and run inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        // Measured as the user sees it: mapped, after the layout requests that follow the show.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown));
        QTest::qWait(100);
        text = shown->text();
        box = shown->frameGeometry();
        for (const QAbstractButton* button : shown->buttons()) {
            // The ampersand only marks the shortcut letter: "&Ja" becomes "Ja".
            buttons.push_back(button->text().remove('&'));
        }
        QTest::keyClick(shown, Qt::Key_Escape);  // No
    });
    choose(kDelete);
    ui::MessageBoxes::install(scripted);
    // Translators apply to the whole application, so the German one must not stay installed for
    // later tests.
    ui::installQtTranslations(0x0409);

    // The order of the buttons depends on the platform's style, so they are compared sorted.
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, (std::vector<QString>{"Ja", "Nein"}));
    EXPECT_EQ(text,
              "M\u00f6chten Sie 'Ein Wecker mit einem Namen, der nicht in eine Zeile passt' "
              "wirklich endg\u00fcltig l\u00f6schen?");
    EXPECT_TRUE(m_window->frameGeometry().contains(box))
        << box.x() << "," << box.y() << " " << box.width() << "x" << box.height() << " in "
        << m_window->frameGeometry().width() << "x" << m_window->frameGeometry().height();
    // Escape counted as No, so the task is still listed.
    EXPECT_EQ(names().size(), 1u);
}

TEST_F(LanguageTest, ChoosingALanguageStoresItAndRestartsOnYes) {
    struct Case {
        const char* name;
        locale::LangId choose;
        std::optional<ui::MessageAnswer> answer;  // none: no question is asked
        bool restart;
    };
    const Case cases[] = {
        {"the current language asks nothing", 0x0409, std::nullopt, false},
        {"No keeps the console", 0x0407, ui::MessageAnswer::No, false},
        {"Yes restarts it", 0x0407, ui::MessageAnswer::Yes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The boxes are counted per case, so those of the previous case have to go.
        m_boxes.clear();
        openIn(0x0409);
        // Before the popup was ever built, a language command does nothing.
        m_window->runCommand(kFirstLanguageCommand);
        // Also shows that the clean-up at the end of the previous case worked.
        EXPECT_EQ(storedLanguage(), std::nullopt);

        m_window->rebuildLanguageMenu();
        // The command depends on the position in the popup, so it is looked up by language; 0
        // stands for not found.
        unsigned command = 0;
        for (const Item& item : languageItems()) {
            if (item.id == c.choose) {
                command = item.command;
            }
        }
        ASSERT_NE(command, 0u);
        if (c.answer) {
            // The answer is queued first, because the question is asked while runCommand() is
            // running.
            m_boxes.answer(*c.answer);
        }
        m_window->runCommand(command);
        QApplication::processEvents();
        // Stored in every case, even after No: the answer decides only about the restart.
        EXPECT_EQ(storedLanguage(), c.choose);
        ASSERT_EQ(m_boxes.shown().size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(m_boxes.shown()[0].caption, "Language changed");
            EXPECT_EQ(m_boxes.shown()[0].icon, ui::MessageIcon::Question);
        }
        EXPECT_EQ(static_cast<bool>(m_window->exitAction()), c.restart);
        EXPECT_EQ(m_window->isVisible(), !c.restart);
        if (storedLanguage()) {
            m_settings.deleteValue(settings::Hive::LocalMachine, settings::kBravikKey,
                                   settings::kLanguageId);
        }
    }
}

TEST_F(LanguageTest, HelpOpensThePageAndLeavesNoFinishedChildBehind) {
    touch("bravikmc.0407.htm");
    const std::string opened = m_home.file("opened");
    m_home.write("bin/xdg-open", "#!/bin/sh\necho \"$1\" >> \"" + opened + "\"\n");
    std::filesystem::permissions(m_home.file("bin/xdg-open"), std::filesystem::perms::owner_all);
    const testsupport::ScopedEnvironment path("PATH", m_home.file("bin") + ":/usr/bin:/bin");
    openIn(0x0407);
    for (int i = 0; i < 2; ++i) {
        m_window->runCommand(kHelp);
    }
    const std::string page = folder() + "/bravikmc.0407.htm\n";
    // The opener runs as a process of its own, so its output can arrive after runCommand() has
    // returned; the wait is limited to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return read(opened) == page + page; }, 5000)) << read(opened);
    // Neither the openers nor anything else of the console's is left as a child to reap.
    int status = 0;
    // waitpid() would return 0 for a child still running and a process id for a finished one not
    // yet reaped; -1 with ECHILD means there is no child at all.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(LanguageTest, HelpPrefersThePageOfTheInterfaceLanguage) {
    const std::string program = folder() + "/bravikmc";
    EXPECT_EQ(helpPagePath(program, 0x0409), program + ".htm");
    touch("bravikmc.0407.htm");
    EXPECT_EQ(helpPagePath(program, 0x0407), program + ".0407.htm");
    // Only the 0x0407 page was added, so another language falls back to the plain name.
    EXPECT_EQ(helpPagePath(program, 0x040c), program + ".htm");
    EXPECT_EQ(helpPagePath("/a/b", 0x0407), "");
}

TEST_F(LanguageTest, AboutShowsTheVersionFieldsAndTheTranslatorOfTheSatellite) {
    using Style = AboutLine::Style;
    openIn(0x0409);
    const std::vector<AboutLine> english = aboutLines(m_module->module());
    const std::vector<AboutLine> expected{
        {"Bravik", Style::Product, false},
        {"0.1.0", Style::Text, false},
        {QString::fromUtf8("Copyright \u00a9 2026 Lumgate"), Style::Text, true},
        {"Lumgate", Style::Company, false},
    };
    EXPECT_EQ(english, expected);

    ASSERT_TRUE(m_module->module().loadSatellite(0x0407));
    const std::vector<AboutLine> german = aboutLines(m_module->module());
    // The satellite adds a heading and the translator's name after the four lines above, at
    // indexes 4 and 5.
    ASSERT_EQ(german.size(), expected.size() + 2);
    EXPECT_EQ(german[4].text, QString::fromUtf8("\u00dcbersetzt von"));
    EXPECT_EQ(german[5].text, QString::fromUtf8("Lumgate, deutsches Team"));

    // The box itself: its caption, the icon, and Done closes it.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Set after the ASSERT, which leaves only the lambda; the check at the end thus also fails
        // when the timer never ran or found no About box.
        shown = true;
        EXPECT_EQ(box->windowTitle(), "Info");
        EXPECT_EQ(box->icon().size(), QSize(kAboutIconSize, kAboutIconSize));
        EXPECT_EQ(box->lines(), german);
        QTest::keyClick(box, Qt::Key_F1);
    });
    // Returns once the key press in the timer has closed the box.
    m_window->runCommand(kAbout);
    EXPECT_TRUE(shown);
}

TEST(AboutLinesTest, WithoutAProductNameNeitherNameNorVersionIsShown) {
    static constexpr std::string_view kXml =
        R"(<resources><string id="971" name="TranslatedBy">By</string>
<version><field name="ProductVersion">9</field><field name="SpecialBuild">nightly</field>
<field name="Translated">Someone</field></version></resources>)";
    const resources::ResourceModule module({kXml, {}}, "", resources::SatelliteTag::LanguageIdHex);
    // The version 9 is dropped because there is no product name to go with it; the special build
    // and the translator do not depend on it.
    const std::vector<AboutLine> expected{
        {"nightly", AboutLine::Style::Text, false},
        {"By", AboutLine::Style::Text, true},
        {"Someone", AboutLine::Style::Text, false},
    };
    EXPECT_EQ(aboutLines(module), expected);
}

}  // namespace
}  // namespace bravik::console::testing
