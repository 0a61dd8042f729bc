// theme_scheme_test.cpp - reading home-screen schemes: colour values, which file a colour or a
// format colour comes from, the selection colour, the font and its scaling, the picture path,
// and the files that leave the theme without a scheme.
#include "ui/theme_scheme.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "common/faults.h"
#include "testsupport/temp_home.h"
#include "ui/tests/fake_settings.h"

namespace bravik::ui {
namespace {

// A home scheme and a colour scheme in which every lookup rule shows: the colour scheme
// redefines COLOR_HOMETEXT, gives a format colour on the "default" element itself (bgcolor) and
// on its "format" children, names a colour nobody defines, and lacks elements that only the
// home scheme has.
constexpr const char* kHome = R"(<?xml version="1.0"?>
<home>
  <scheme>
    <color name="COLOR_HOMETEXT" value="#111111"/>
    <color name="COLOR_HOMEONLY" value="#0A141E"/>
    <color name="COLOR_NOHASH" value="0A141E"/>
    <color name="COLOR_SHADOWED" value="#222222"/>
    <color name="COLOR_UNKNOWNINCOLORS" value="#999999"/>
  </scheme>
  <default fgcolor="COLOR_HOMEONLY">
    <format state="selected" fgcolor="COLOR_HOMEONLY"/>
  </default>
  <background bgcolor="COLOR_HOMEONLY"/>
  <bar fgcolor="COLOR_HOMEONLY"/>
  <list fgcolor="COLOR_HOMEONLY"/>
</home>
)";
// COLOR_NOBODY is defined in neither file. COLOR_SHADOWED has a proper colour in the home scheme
// and a broken one here, so a lookup that wrongly fell through would return 0x00222222 instead of
// nothing. The "glass" element exists only here, "bar" and "background" only in the home scheme,
// and "list" in both.
constexpr const char* kColors = R"(<?xml version="1.0"?>
<colorscheme>
  <scheme>
    <color name="COLOR_HOMETEXT" value="#333333"/>
    <color name="COLOR_SHADOWED" value="not a colour"/>
    <color name="COLOR_ITEM" value="#445566"/>
    <color name="COLOR_SEL" value="#A0B0C0"/>
  </scheme>
  <default bgcolor="COLOR_ITEM">
    <format state="unselected" fgcolor="COLOR_HOMETEXT"/>
    <format state="selected" fgcolor="COLOR_NOBODY" bgcolor="COLOR_SEL"/>
  </default>
  <list fgcolor="COLOR_NOBODY"/>
  <glass bgcolor="transparent"/>
</colorscheme>
)";

// Fixture that turns scheme texts into files, so the tests go through the same file reading as the
// program. The file names are fixed: a second scheme() call in one test overwrites the files of
// the first.
class ThemeSchemeTest : public testing::Test {
protected:
    // A scheme from the text of its home scheme and (unless empty) its colour scheme.
    ThemeScheme scheme(const std::string& home, const std::string& colors = "") {
        m_home.write("theme/home.xml", home);
        if (!colors.empty()) {
            m_home.write("theme/colors.xml", colors);
        }
        // An empty path stands for no colour scheme. It also keeps out a colors.xml that an
        // earlier call in the same test may have left in the folder.
        return ThemeScheme::loadFiles(m_home.file("theme/home.xml"),
                                      colors.empty() ? "" : m_home.file("theme/colors.xml"));
    }

    testsupport::TempHome m_home;
};

// The byte order is reversed: in "#0A141E" red 0A becomes the lowest byte, green 14 the middle one
// and blue 1E the one above, which gives 0x001E140A. Exactly six digits are required, and signs,
// blanks and "0x", which common number parsers accept, are refused.
TEST(ColorValueTest, SixHexDigitsAfterAHashTurnIntoBlueGreenRed) {
    const struct {
        const char* text;
        std::optional<ColorValue> value;
    } kCases[] = {
        {"#0A141E", 0x001E140A},       {"#0a141e", 0x001E140A},
        {"#FFFFFF", 0x00FFFFFF},       {"#000000", 0},
        {"#FF0000", 0x000000FF},       {"0A141E", std::nullopt},
        {"#0A141", std::nullopt},      {"#0A141E0", std::nullopt},
        {"#0G141E", std::nullopt},     {"# A141E", std::nullopt},
        {"#-A141E", std::nullopt},     {"#+A141E", std::nullopt},
        {"#0x1234", std::nullopt},     {"", std::nullopt},
        {"transparent", std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseColorValue(c.text), c.value);
    }
}

// The colour scheme is asked first and the home scheme only for names it does not define.
// COLOR_HOMETEXT is #333333 in one and #111111 in the other, so the result shows which file
// answered.
TEST_F(ThemeSchemeTest, NamedColorsComeFromTheColorSchemeFirst) {
    const ThemeScheme theme = scheme(kHome, kColors);
    const struct {
        const char* name;
        std::optional<ColorValue> color;
    } kCases[] = {
        {"COLOR_HOMETEXT", 0x00333333},  // the colour scheme's, not the home scheme's
        {"COLOR_HOMEONLY", 0x001E140A},
        {"transparent", kTransparent},
        {"Transparent", std::nullopt},  // exactly "transparent" only
        {"COLOR_NOHASH", std::nullopt},
        // The colour scheme's definition decides even when it is not a colour.
        {"COLOR_SHADOWED", std::nullopt},
        {"COLOR_ABSENT", std::nullopt},
        {"", std::nullopt},
        // A quote in the name is data, not part of the query.
        {"x' or @name='COLOR_HOMEONLY", std::nullopt},
    };
    // The name with the quotes would select COLOR_HOMEONLY if it were pasted into an expression
    // like [@name='...'], so getting any colour back for it means the name was not kept as data.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(theme.namedColor(c.name), c.color);
    }
}

// A format child for the state comes before the attribute on the element itself. For "default"
// bgcolor, the unselected child has only a fgcolor, so the element's COLOR_ITEM, #445566, answers
// as 0x00665544; the selected child has its own, COLOR_SEL, #A0B0C0, which is 0x00C0B0A0.
TEST_F(ThemeSchemeTest, FormatColorsComeFromFormatChildrenOrTheElement) {
    const ThemeScheme theme = scheme(kHome, kColors);
    const struct {
        const char* element;
        const char* attribute;
        ItemState state;
        std::optional<ColorValue> color;
        // Goes into the trace, so a failure names the lookup rule that broke.
        const char* why;
    } kCases[] = {
        {"default", "fgcolor", ItemState::Unselected, 0x00333333, "the format child's"},
        {"default", "bgcolor", ItemState::Unselected, 0x00665544,
         "the child has no bgcolor: the element's own"},
        {"default", "bgcolor", ItemState::Selected, 0x00C0B0A0, "the selected child's"},
        {"default", "fgcolor", ItemState::Selected, std::nullopt,
         "the colour scheme names an unknown colour; the home scheme is not asked"},
        {"list", "fgcolor", ItemState::Unselected, std::nullopt,
         "the colour scheme names an unknown colour; the home scheme is not asked"},
        {"bar", "fgcolor", ItemState::Unselected, 0x001E140A,
         "only the home scheme has the element"},
        {"background", "bgcolor", ItemState::Unselected, 0x001E140A,
         "only the home scheme has the element"},
        {"glass", "bgcolor", ItemState::Selected, kTransparent, "transparent"},
        {"glass", "fgcolor", ItemState::Unselected, std::nullopt, "no such attribute"},
        {"nothing", "fgcolor", ItemState::Unselected, std::nullopt, "no such element"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.element) + "/" + c.attribute + ": " + c.why);
        EXPECT_EQ(theme.formatColor(c.element, c.attribute, c.state), c.color);
    }
}

TEST_F(ThemeSchemeTest, WithoutAColorSchemeTheHomeSchemeAnswers) {
    const ThemeScheme theme = scheme(kHome);
    EXPECT_FALSE(theme.hasColorScheme());
    // The same name gives 0x00333333 when the colour scheme is loaded too.
    EXPECT_EQ(theme.namedColor("COLOR_HOMETEXT"), 0x00111111u);
    // The home scheme has a format child for the selected state only, so the unselected colour is
    // the fgcolor on "default" itself.
    EXPECT_EQ(theme.formatColor("default", "fgcolor", ItemState::Unselected), 0x001E140Au);
    // With the colour scheme this lookup gives nothing, because its "list" names COLOR_NOBODY and
    // hides this one.
    EXPECT_EQ(theme.formatColor("list", "fgcolor", ItemState::Unselected), 0x001E140Au);
}

// The selection colour is the selected background if that differs from the item background, else
// COLOR_HOMEHIGHLIGHT, else the selected background after all. In the second case one bgcolor on
// "default" serves both states, so they are alike and the highlight #0A0B0C, 0x000C0B0A, takes
// over; the third lacks a highlight and keeps 0x00060504.
TEST_F(ThemeSchemeTest, ListColorsFallBackAsTheListNeedsThem) {
    const struct {
        const char* name;
        const char* home;
        std::optional<ColorValue> text;
        std::optional<ColorValue> selectedText;
        // Not optional like the others: without any background the items are kTransparent, so
        // there is always an answer.
        ColorValue itemBackground;
        std::optional<ColorValue> selection;
    } kCases[] = {
        {"format colours",
         R"(<home><scheme><color name="A" value="#010203"/><color name="B" value="#040506"/>
            <color name="COLOR_HOMEHIGHLIGHT" value="#0A0B0C"/></scheme>
            <default><format state="unselected" fgcolor="A" bgcolor="B"/>
            <format state="selected" fgcolor="B" bgcolor="A"/></default></home>)",
         0x00030201, 0x00060504, 0x00060504, 0x00030201},
        {"selected and unselected backgrounds alike: the home highlight",
         R"(<home><scheme><color name="B" value="#040506"/>
            <color name="COLOR_HOMEHIGHLIGHT" value="#0A0B0C"/></scheme>
            <default bgcolor="B"/></home>)",
         std::nullopt, std::nullopt, 0x00060504, 0x000C0B0A},
        {"backgrounds alike and no home highlight: the selected background",
         R"(<home><scheme><color name="B" value="#040506"/></scheme>
            <default bgcolor="B"/></home>)",
         std::nullopt, std::nullopt, 0x00060504, 0x00060504},
        {"no selected background: the home highlight",
         R"(<home><scheme><color name="COLOR_HOMEHIGHLIGHT" value="#0A0B0C"/></scheme></home>)",
         std::nullopt, std::nullopt, kTransparent, 0x000C0B0A},
        {"no format colours: the named text colours",
         R"(<home><scheme><color name="COLOR_HOMETEXT" value="#010203"/>
            <color name="COLOR_HIGHLIGHTTEXT" value="#040506"/></scheme></home>)",
         0x00030201, 0x00060504, kTransparent, std::nullopt},
        {"nothing at all", "<home/>", std::nullopt, std::nullopt, kTransparent, std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const ThemeScheme theme = scheme(c.home);
        EXPECT_EQ(theme.textColor(), c.text);
        EXPECT_EQ(theme.selectedTextColor(), c.selectedText);
        EXPECT_EQ(theme.itemBackgroundColor(), c.itemBackground);
        EXPECT_EQ(theme.selectionColor(), c.selection);
    }
}

// A scaled size is size * screen width / target width, rounded to the nearest pixel: 10 * 240 /
// 176 = 13.6 becomes 14, and 14 * 240 / 172 = 19.5 becomes 20. Each attribute is settled on its
// own, so a face may come from one file and the size from the other.
TEST_F(ThemeSchemeTest, FontFollowsBothDefaultElementsAndScalesToTheScreen) {
    // The size is negative so that an untouched base size can be told from a scheme's, which comes
    // out positive.
    const FontDescription base{"Base Sans", -13, 400, false};
    // One character more than the longest accepted face; substr(1) below cuts it to the 31 that
    // still pass.
    const std::string longFace(32, 'F');
    const struct {
        const char* name;
        std::string homeDefault;
        std::string colorsDefault;  // empty: no colour scheme
        int screenWidth;
        // The whole description, so a case also states what its attributes must leave alone.
        FontDescription expected;
    } kCases[] = {
        {"14 for 176 pixels on 240 is 19.09: 19",
         R"(font-size="14" target-width="176")",
         "",
         240,
         {"Base Sans", 19, 400, false}},
        {"the target width is 172 unless given: 14 * 240 / 172 = 19.5",
         R"(font-size="14")",
         "",
         240,
         {"Base Sans", 20, 400, false}},
        {"a target width of 0 counts as none",
         R"(font-size="14" target-width="0")",
         "",
         240,
         {"Base Sans", 20, 400, false}},
        {"the colour scheme's size wins and scales by the home scheme's target",
         R"(font-size="14" target-width="176")",
         R"(font-size="10")",
         240,
         {"Base Sans", 14, 400, false}},
        {"the colour scheme's element gives no size: the home size stays unscaled",
         R"(font-size="14" target-width="176")",
         R"(font-face="Other")",
         240,
         {"Other", 14, 400, false}},
        {"no size: the interface size stays",
         R"(font-face="Face")",
         "",
         240,
         {"Face", -13, 400, false}},
        {"bold, italics",
         R"(font-weight="bold" font-style="italics")",
         "",
         240,
         {"Base Sans", -13, 700, true}},
        {"a numeric weight; the colour scheme's style is not italics",
         R"(font-weight="600" font-style="italics")",
         R"(font-style="italic")",
         240,
         {"Base Sans", -13, 600, false}},
        {"a weight that is neither a number nor bold changes nothing",
         R"(font-weight="heavy" font-size="big")",
         "",
         240,
         {"Base Sans", -13, 400, false}},
        {"a face of 31 characters",
         "font-face=\"" + longFace.substr(1) + "\"",
         "",
         240,
         {longFace.substr(1), -13, 400, false}},
        {"a face of 32 characters is ignored",
         "font-face=\"" + longFace + "\"",
         "",
         240,
         {"Base Sans", -13, 400, false}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The case text is only the attribute list, placed here on the single "default" element of
        // a minimal document.
        const std::string home = "<home><default " + c.homeDefault + "/></home>";
        const std::string colors =
            c.colorsDefault.empty()
                ? ""
                : "<colorscheme><default " + c.colorsDefault + "/></colorscheme>";
        EXPECT_EQ(scheme(home, colors).font(base, c.screenWidth), c.expected);
    }
    // Without any "default" element the base font is the answer.
    EXPECT_EQ(scheme("<home/>").font(base, 240), base);
}

// The order is the BgImage setting, then the colour scheme's bgimage, then the home scheme's. A
// colour scheme whose "background" has only a bgcolor does not hide the home scheme's picture.
// Relative names are resolved against the folder of the scheme file, and absolute ones are kept.
TEST_F(ThemeSchemeTest, PicturePathFromTheSettingsOrNextToTheSchemeFile) {
    // Both scheme files lie in this folder, so the cases tell the source apart by the picture's
    // name.
    const std::string folder = m_home.file("theme");
    const struct {
        const char* name;
        std::optional<std::string> setting;
        const char* homeBackground;
        const char* colorsBackground;  // nullptr: no colour scheme
        std::string path;
    } kCases[] = {
        {"the setting wins", "/pictures/mine.png", R"(bgimage="home.png")",
         R"(bgimage="colors.png")", "/pictures/mine.png"},
        {"an empty setting counts as none", "", R"(bgimage="home.png")", R"(bgimage="colors.png")",
         folder + "/colors.png"},
        {"the colour scheme's, relative to its file", std::nullopt, R"(bgimage="home.png")",
         R"(bgimage="pictures/colors.png")", folder + "/pictures/colors.png"},
        {"the home scheme's when the colour scheme gives none", std::nullopt,
         R"(bgimage="home.png")", R"(bgcolor="X")", folder + "/home.png"},
        {"an absolute one", std::nullopt, R"(bgimage="/usr/share/home.png")", nullptr,
         "/usr/share/home.png"},
        {"none", std::nullopt, R"(bgcolor="X")", nullptr, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        FakeSettings settings;
        // Without a setting the value is left out altogether, which differs from the case that
        // stores an empty text.
        if (c.setting) {
            settings.setHome("BgImage", *c.setting);
        }
        const std::string home = std::string("<home><background ") + c.homeBackground + "/></home>";
        // An empty text makes scheme() load the home scheme alone.
        const std::string colors = c.colorsBackground == nullptr
                                       ? ""
                                       : std::string("<colorscheme><background ") +
                                             c.colorsBackground + "/></colorscheme>";
        EXPECT_EQ(scheme(home, colors).backgroundImagePath(settings), c.path);
    }
}

TEST_F(ThemeSchemeTest, PicturePathLongerThanTheBufferIsRefused) {
    // This scheme names no picture, so the path under test can come only from the setting.
    const ThemeScheme theme = scheme("<home/>");
    FakeSettings settings;
    // The slash and kMaxPicturePath - 1 letters make exactly the limit, which is still accepted;
    // the next value is one character longer and must be refused.
    settings.setHome("BgImage", "/" + std::string(kMaxPicturePath - 1, 'p'));
    EXPECT_EQ(theme.backgroundImagePath(settings).size(), kMaxPicturePath);
    settings.setHome("BgImage", "/" + std::string(kMaxPicturePath, 'p'));
    // Written as a try block rather than EXPECT_THROW because the fault's code is checked as well.
    // ADD_FAILURE reports the case in which nothing is thrown.
    try {
        theme.backgroundImagePath(settings);
        ADD_FAILURE() << "no fault";
    } catch (const faults::W32Fault& fault) {
        EXPECT_EQ(fault.code(), kPathTooLong);
    }
}

// The two files fail differently: without a usable home scheme there is no theme at all, even
// beside a good colour scheme, while an unusable colour scheme is dropped and the home scheme
// works alone.
TEST_F(ThemeSchemeTest, FilesThatCannotBeSchemesLeaveNoScheme) {
    m_home.write("good/home.xml", kHome);
    m_home.write("good/colors.xml", kColors);
    m_home.write("bad/malformed.xml", "<home><scheme></home>");
    m_home.write("bad/empty.xml", "");
    // A plain open for reading would wait here for a writer, so the loader has to turn the FIFO
    // down without blocking.
    ASSERT_EQ(mkfifo(m_home.file("bad/fifo.xml").c_str(), 0600), 0);
    const std::string good = m_home.file("good/home.xml");
    const std::string goodColors = m_home.file("good/colors.xml");

    // Two cases put a good file in the wrong role. Both files are well-formed XML, so it is the
    // root element, "home" or "colorscheme", that gives them away. The long path has 261
    // characters, the slash and 260 letters.
    const struct {
        const char* name;
        // No value leaves the setting out; an empty text stores an empty one. Both must end
        // without a scheme.
        std::optional<std::string> home;
        std::optional<std::string> colors;
        bool loads;
        bool withColors;
    } kCases[] = {
        {"no Scheme value", std::nullopt, goodColors, false, false},
        {"an empty Scheme value", "", goodColors, false, false},
        {"a missing home scheme", m_home.file("bad/missing.xml"), goodColors, false, false},
        {"a malformed home scheme", m_home.file("bad/malformed.xml"), goodColors, false, false},
        {"an empty file", m_home.file("bad/empty.xml"), goodColors, false, false},
        {"a FIFO", m_home.file("bad/fifo.xml"), goodColors, false, false},
        {"a folder", m_home.file("good"), goodColors, false, false},
        {"the colour scheme as the home scheme", goodColors, goodColors, false, false},
        {"a path too long for the settings buffer", "/" + std::string(260, 'x'), goodColors, false,
         false},
        {"both good", good, goodColors, true, true},
        {"no colour scheme", good, std::nullopt, true, false},
        {"a missing colour scheme", good, m_home.file("bad/missing.xml"), true, false},
        {"a malformed colour scheme", good, m_home.file("bad/malformed.xml"), true, false},
        {"the home scheme as the colour scheme", good, good, true, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        FakeSettings settings;
        if (c.home) {
            settings.setHome("Scheme", *c.home);
        }
        if (c.colors) {
            settings.setHome("ColorScheme", *c.colors);
        }
        const auto theme = ThemeScheme::load(settings);
        // An ASSERT, so the first wrong outcome ends the test, including the cases after it.
        ASSERT_EQ(theme.has_value(), c.loads);
        if (theme) {
            EXPECT_EQ(theme->hasColorScheme(), c.withColors);
            // The two files define this name differently, so the value shows which file really
            // answers and backs up what hasColorScheme() claims.
            EXPECT_EQ(theme->namedColor("COLOR_HOMETEXT"),
                      c.withColors ? 0x00333333u : 0x00111111u);
        }
    }
    // A value of another type than text names no file.
    FakeSettings settings;
    // The bytes would spell the absolute path "/x" if they were taken as text; the value's type
    // rules them out.
    settings.setHome("Scheme", settings::Value::binary({'/', 'x'}));
    EXPECT_FALSE(ThemeScheme::load(settings).has_value());
}

}  // namespace
}  // namespace bravik::ui
