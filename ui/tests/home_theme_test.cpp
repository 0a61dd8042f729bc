// home_theme_test.cpp - the theme on Qt: the system's look without a scheme or with a broken
// one, the scheme's colours, font and picture, reloading, and the shipped schemes.
#include "ui/home_theme.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <cmath>
#include <string>

#include "testsupport/temp_home.h"
#include "ui/tests/fake_settings.h"

namespace bravik::ui {
namespace {

// Checks HomeTheme from settings to finished Qt colours, fonts and pictures. A test writes files
// through m_home, names them in FakeSettings, calls loadTheme and compares the getters.
// expectSystemLook is the shared check for cases where no scheme may take effect. The fixture sets
// the application font first, because the theme falls back on it. The last test loads the shipped
// schemes instead and measures how well their text reads.
constexpr const char* kHome = R"(<?xml version="1.0"?>
<home>
  <scheme>
    <color name="COLOR_HOMETEXT" value="#0A141E"/>
    <color name="COLOR_DESK" value="#102030"/>
    <color name="COLOR_HOMEHIGHLIGHT" value="#C0D0E0"/>
    <color name="COLOR_WHITE" value="#FFFFFF"/>
  </scheme>
  <default font-face="DejaVu Serif" font-size="14" target-width="176" bgcolor="transparent">
    <format state="selected" fgcolor="COLOR_WHITE" bgcolor="COLOR_HOMEHIGHLIGHT"/>
  </default>
  <background bgimage="picture.png" bgcolor="COLOR_DESK"/>
</home>
)";

// The relative luminance of a colour (WCAG 2): what the eye reads as its lightness.
double luminance(const QColor& color) {
    // Turns an sRGB channel into linear light: a straight line near black, a power curve above it.
    // A channel of 0.5 gives ((0.5 + 0.055) / 1.055)^2.4, about 0.21, so a plain average of
    // channels would overrate dark colours.
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

// The contrast ratio of two colours, from 1 (alike) to 21 (black on white).
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps the divisor above zero and sets the top of the scale: 1.05 / 0.05 = 21.
    // Larger over smaller makes the order of the arguments irrelevant.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Fixture with a fixed application font, a folder for scheme files and settings that start empty
// for each test.
class HomeThemeTest : public testing::Test {
protected:
    void SetUp() override {
        QFont font("DejaVu Sans");
        // The fallback size that SchemeWithoutFontSizeKeepsTheInterfaceSize expects back.
        font.setPixelSize(13);
        QApplication::setFont(font);
    }
    // The application font is shared by the whole process, so it is reset for the tests that
    // follow.
    void TearDown() override { QApplication::setFont(QFont()); }

    // Writes the scheme files and names them in the settings.
    void useScheme(const std::string& home) {
        m_home.write("theme/home.xml", home);
        m_settings.setHome("Scheme", m_home.file("theme/home.xml"));
    }
    // A failed ASSERT here ends only this helper, not the calling test, which then goes on without
    // the picture.
    void writePicture(const std::string& relative, int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(QString::fromStdString(m_home.file(relative)), "PNG"));
    }

    // Expected colours are read from the palette at the time of the call, so the check does not
    // depend on the platform's style.
    void expectSystemLook(const HomeTheme& theme) {
        const QPalette palette = QApplication::palette();
        EXPECT_FALSE(theme.hasScheme());
        EXPECT_EQ(theme.windowColor(), palette.color(QPalette::Base));
        EXPECT_EQ(theme.windowTextColor(), palette.color(QPalette::Text));
        EXPECT_EQ(theme.highlightColor(), palette.color(QPalette::Highlight));
        EXPECT_EQ(theme.highlightTextColor(), palette.color(QPalette::HighlightedText));
        EXPECT_EQ(theme.backgroundColor(), palette.color(QPalette::Window));
        // Only the alpha counts: a fully transparent colour may carry any red, green and blue.
        EXPECT_EQ(theme.itemBackgroundColor().alpha(), 0);
        EXPECT_EQ(theme.textColor(), palette.color(QPalette::Text));
        EXPECT_EQ(theme.selectedTextColor(), palette.color(QPalette::HighlightedText));
        EXPECT_EQ(theme.selectionColor(), palette.color(QPalette::Highlight));
        EXPECT_EQ(theme.themeFont(240), QApplication::font());
        EXPECT_TRUE(theme.backgroundImage().isNull());
        // Lookups by name give no value instead of a system colour when there is no scheme.
        EXPECT_EQ(theme.namedColor("COLOR_HOMETEXT"), std::nullopt);
        EXPECT_EQ(theme.formatColor("default", "bgcolor", ItemState::Selected), std::nullopt);
    }

    testsupport::TempHome m_home;
    FakeSettings m_settings;
};

TEST_F(HomeThemeTest, WithoutASchemeEverythingIsTheSystems) {
    HomeTheme theme(m_settings);
    theme.loadTheme();
    expectSystemLook(theme);
    EXPECT_EQ(theme.labelFont().weight(), QFont::Bold);
    EXPECT_EQ(theme.labelFont().family(), QApplication::font().family());
}

TEST_F(HomeThemeTest, BrokenSchemeFilesLeaveTheSystemLook) {
    m_home.write("bad/malformed.xml", "<home><default></home>");
    m_home.write("bad/other-root.xml", "<colorscheme/>");
    // The length is passed because the text ends in two NUL characters; built from the bare
    // literal, the string would stop at the first of them.
    m_home.write("bad/binary.xml", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
    // Opening a FIFO for reading normally waits for a writer, so a loader that simply opened the
    // path would hang here.
    ASSERT_EQ(mkfifo(m_home.file("bad/fifo.xml").c_str(), 0600), 0);
    // missing.xml is not written above, which makes it the case of an absent file. Each round
    // builds a new HomeTheme, so nothing carries over.
    for (const char* name :
         {"missing.xml", "malformed.xml", "other-root.xml", "binary.xml", "fifo.xml"}) {
        SCOPED_TRACE(name);
        m_settings.setHome("Scheme", m_home.file(std::string("bad/") + name));
        HomeTheme theme(m_settings);
        theme.loadTheme();
        expectSystemLook(theme);
    }
}

TEST_F(HomeThemeTest, SchemeColorsFontAndPicture) {
    useScheme(kHome);
    // The scheme names picture.png without a folder, so the picture has to lie beside home.xml.
    writePicture("theme/picture.png", 24, 32);
    HomeTheme theme(m_settings);
    theme.loadTheme();
    ASSERT_TRUE(theme.hasScheme());

    EXPECT_EQ(theme.namedColor("COLOR_HOMETEXT"), QColor(0x0A, 0x14, 0x1E));
    // The scheme gives unselected items no fgcolor, so the text colour falls back to
    // COLOR_HOMETEXT.
    EXPECT_EQ(theme.textColor(), QColor(0x0A, 0x14, 0x1E));
    EXPECT_EQ(theme.backgroundColor(), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(theme.itemBackgroundColor(), QColor(Qt::transparent));
    EXPECT_EQ(theme.selectedTextColor(), QColor(Qt::white));
    // The selected format's bgcolor, COLOR_HOMEHIGHLIGHT; it differs from the item background and
    // is therefore used as it is.
    EXPECT_EQ(theme.selectionColor(), QColor(0xC0, 0xD0, 0xE0));
    // The system colours stay the system's with a scheme too.
    EXPECT_EQ(theme.windowColor(), QApplication::palette().color(QPalette::Base));

    // 14 pixels for a 176-pixel screen on a 240-pixel one: 19.09, so 19.
    const QFont font = theme.themeFont(240);
    EXPECT_EQ(font.pixelSize(), 19);
    EXPECT_EQ(font.family(), "DejaVu Serif");
    // At the scheme's own target width the factor is 1 and the size stays 14.
    EXPECT_EQ(theme.themeFont(176).pixelSize(), 14);

    const QPixmap picture = theme.backgroundImage();
    ASSERT_FALSE(picture.isNull());
    // The picture keeps its own size and is not stretched to the screen.
    EXPECT_EQ(picture.size(), QSize(24, 32));
}

TEST_F(HomeThemeTest, SchemeWithoutFontSizeKeepsTheInterfaceSize) {
    useScheme("<home><default font-weight=\"bold\" font-style=\"italics\"/></home>");
    HomeTheme theme(m_settings);
    theme.loadTheme();
    const QFont font = theme.themeFont(240);
    // The 13 pixels set in SetUp: a size that does not come from the scheme is not scaled to the
    // screen width.
    EXPECT_EQ(font.pixelSize(), 13);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_TRUE(font.italic());
    EXPECT_EQ(font.family(), "DejaVu Sans");
}

TEST_F(HomeThemeTest, PictureThatDoesNotLoadLeavesTheColors) {
    m_home.write("theme/broken.png", "not a picture at all");
    m_home.write("theme/empty.png", "");
    ASSERT_EQ(mkfifo(m_home.file("theme/fifo.png").c_str(), 0600), 0);
    const struct {
        const char* name;
        std::string setting;
    } kCases[] = {
        {"missing", m_home.file("theme/missing.png")},
        {"not a picture", m_home.file("theme/broken.png")},
        {"empty", m_home.file("theme/empty.png")},
        {"a FIFO", m_home.file("theme/fifo.png")},
        {"a folder", m_home.file("theme")},
        {"too long a path", "/" + std::string(300, 'p')},
    };
    useScheme(kHome);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // BgImage takes precedence over the scheme's bgimage, so each case reaches the picture
        // loader while the scheme stays valid. The desk colour must survive the failed picture.
        m_settings.setHome("BgImage", c.setting);
        HomeTheme theme(m_settings);
        theme.loadTheme();
        EXPECT_TRUE(theme.backgroundImage().isNull());
        EXPECT_EQ(theme.backgroundColor(), QColor(0x10, 0x20, 0x30));
    }
}

TEST_F(HomeThemeTest, LoadThemeReadsTheSettingsAgain) {
    HomeTheme theme(m_settings);
    theme.loadTheme();
    EXPECT_FALSE(theme.hasScheme());

    useScheme(kHome);
    EXPECT_FALSE(theme.hasScheme());  // nothing changes until the program reloads
    theme.loadTheme();
    EXPECT_EQ(theme.textColor(), QColor(0x0A, 0x14, 0x1E));

    // The path in the settings stays the same, so the new colour shows that the file itself is
    // read again.
    m_home.write("theme/home.xml",
                 "<home><scheme><color name=\"COLOR_HOMETEXT\" "
                 "value=\"#010203\"/></scheme></home>");
    theme.loadTheme();
    EXPECT_EQ(theme.textColor(), QColor(1, 2, 3));

    // A reload that fails drops the scheme loaded before; keeping its colours would fail
    // expectSystemLook.
    m_home.write("theme/home.xml", "<home><scheme>");
    theme.loadTheme();
    expectSystemLook(theme);

    // The label font follows the application font.
    QFont bigger = QApplication::font();
    bigger.setPixelSize(20);
    QApplication::setFont(bigger);
    theme.loadTheme();
    EXPECT_EQ(theme.labelFont().pixelSize(), 20);
    EXPECT_EQ(theme.labelFont().weight(), QFont::Bold);
}

// Every scheme we ship loads whole, with its picture, and its text reads on its background and
// on its selection.
TEST_F(HomeThemeTest, ShippedSchemesLoadAndRead) {
    for (const char* name : {"light", "dark", "contrast"}) {
        SCOPED_TRACE(name);
        const std::string folder = BRAVIK_SOURCE_SCHEMES;
        // New settings for each scheme, separate from the fixture's, so no value of the previous
        // round remains.
        FakeSettings settings;
        settings.setHome("Scheme", folder + "/" + name + "-home.xml");
        settings.setHome("ColorScheme", folder + "/" + name + "-colors.xml");
        HomeTheme theme(settings);
        theme.loadTheme();
        ASSERT_TRUE(theme.hasScheme());
        ASSERT_TRUE(theme.namedColor("COLOR_HOMETEXT").has_value());
        ASSERT_TRUE(theme.namedColor("COLOR_ALERTWINDOW").has_value());

        const QPixmap picture = theme.backgroundImage();
        ASSERT_FALSE(picture.isNull());
        // Large enough to fill a 240 by 320 window without being enlarged.
        EXPECT_GE(picture.width(), 240);
        EXPECT_GE(picture.height(), 320);

        // The text is drawn over the picture: it must read on the picture's lightest and
        // darkest parts alike, not only on the background colour.
        const QImage image = picture.toImage();
        // Both start at the opposite end of the range 0 to 1, so the first sample replaces them.
        double lightest = 0;
        double darkest = 1;
        // Samples every fourth pixel both ways, 60 * 80 = 4800 for a 240 by 320 picture. Details
        // smaller than that grid can be missed.
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4) {
                const double l = luminance(image.pixelColor(x, y));
                lightest = std::max(lightest, l);
                darkest = std::min(darkest, l);
            }
        }
        const double text = luminance(theme.textColor());
        // The worse of the two ratios decides. With text at 1.0, a lightest part of 0.15 and a
        // darkest of 0.05, they are 1.05 / 0.20 = 5.25 and 1.05 / 0.10 = 10.5, so worst is 5.25.
        // The formula is written out because contrast() takes colours, and only luminances are at
        // hand.
        const double worst =
            std::min((std::max(text, lightest) + 0.05) / (std::min(text, lightest) + 0.05),
                     (std::max(text, darkest) + 0.05) / (std::min(text, darkest) + 0.05));
        // 4.5:1 is the WCAG minimum for text of normal size.
        EXPECT_GE(worst, 4.5);
        EXPECT_GE(contrast(theme.textColor(), theme.backgroundColor()), 4.5);
        EXPECT_GE(contrast(theme.selectedTextColor(), theme.selectionColor()), 4.5);
        // With equal colours the selected item would have no visible bar behind it.
        EXPECT_NE(theme.selectionColor(), theme.itemBackgroundColor());

        const QFont font = theme.themeFont(240);
        EXPECT_GE(font.pixelSize(), 12);
    }
}

}  // namespace
}  // namespace bravik::ui
