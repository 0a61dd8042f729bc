// theme_scheme.h - a loaded home-screen scheme: its named colours, format colours, font and
// background picture path, without any toolkit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/settings.h"
#include "common/xml_document.h"

namespace bravik::ui {

// A colour as the schemes' rules handle it: 0x00BBGGRR, so "#0A141E" is 0x001E140A.
using ColorValue = std::uint32_t;
// No colour: an item background that is not filled.
inline constexpr ColorValue kTransparent = 0xFFFFFFFE;

// "#RRGGBB", exactly six hexadecimal digits after the "#", as a ColorValue; none otherwise.
std::optional<ColorValue> parseColorValue(std::string_view text);

enum class ItemState { Unselected, Selected };

// A font as a scheme describes it. height is in pixels: negative for the height of the
// characters, positive for the height of the whole line, 0 for the face's own; weight runs from
// 100 to 900 (400 normal, 700 bold), 0 for the face's own.
struct FontDescription {
    std::string face;
    int height = 0;
    int weight = 0;
    bool italic = false;

    friend bool operator==(const FontDescription&, const FontDescription&) = default;
};

// The device's home-screen settings (HKEY_CURRENT_USER) that name the scheme files.
inline constexpr std::string_view kHomeKey = "ControlPanel\\Home";
inline constexpr std::string_view kColorSchemeValue = "ColorScheme";
inline constexpr std::string_view kSchemeValue = "Scheme";
inline constexpr std::string_view kBackgroundImageValue = "BgImage";

// The screen width a scheme's font sizes are meant for when its "target-width" says nothing.
inline constexpr int kDefaultTargetWidth = 172;

// A picture path longer than this many UTF-16 code units does not fit the path buffer.
inline constexpr std::size_t kMaxPicturePath = 259;
// The fault code for such a path (more data than fits).
inline constexpr std::uint32_t kPathTooLong = 0x800700EA;

// The two scheme files of the home screen: the home scheme (root element "home"), which must be
// there, and the colour scheme (root element "colorscheme"), which may be missing. Both are XML
// files read through the XML service; the theme reads only these parts of them, relative to
// the root element:
//
//     <scheme><color name="COLOR_HOMETEXT" value="#1B2838"/>...</scheme>
//     <default font-face="DejaVu Sans" font-size="13" font-weight="bold" font-style="italics"
//              target-width="240" fgcolor="..." bgcolor="...">
//         <format state="unselected" fgcolor="COLOR_HOMETEXT" bgcolor="transparent"/>
//         <format state="selected" fgcolor="..." bgcolor="COLOR_HOMEHIGHLIGHT"/>
//     </default>
//     <background bgimage="light.png" bgcolor="COLOR_DESKTOP"/>
//
// A colour attribute names a colour of a "scheme/color" element, or is "transparent". Each
// lookup tries the colour scheme first, then the home scheme.
class ThemeScheme {
public:
    // Loads the files named by the settings "Scheme" and "ColorScheme". None when the home
    // scheme cannot be loaded (no value, a missing or malformed file, another root element); a
    // colour scheme that cannot be loaded is left out. Never throws a fault.
    static std::optional<ThemeScheme> load(const settings::Reader& settings);
    // Loads the given files; an empty colorsPath means no colour scheme. Throws the XML
    // service's fault for a file that cannot be read or parsed, and a Fault when a root element
    // is not the expected one.
    static ThemeScheme loadFiles(const std::string& homePath, const std::string& colorsPath);

    bool hasColorScheme() const { return m_colors.has_value(); }

    // The colour of that name: kTransparent for "transparent" (exactly so); else the "value" of
    // the first "scheme/color" element of that name, in the colour scheme, then the home scheme.
    std::optional<ColorValue> namedColor(std::string_view name) const;
    // The colour that element's attribute names for the state: the attribute of its child
    // format[@state='unselected'|'selected'], or of the element itself when the child or its
    // attribute is missing, resolved by namedColor. The colour scheme is asked first; the home
    // scheme only when the colour scheme has no such element or attribute, so a colour name
    // that the colour scheme gives and nobody defines is not found.
    std::optional<ColorValue> formatColor(std::string_view element, std::string_view attribute,
                                          ItemState state) const;

    // The colours the task list takes; none where the scheme says nothing, and the caller uses
    // the system's colour.
    std::optional<ColorValue> backgroundColor() const;
    // The default item background, kTransparent when the scheme gives none.
    ColorValue itemBackgroundColor() const;
    std::optional<ColorValue> textColor() const;
    std::optional<ColorValue> selectedTextColor() const;
    // The selected "default" background, unless it equals the unselected one: then the colour
    // "COLOR_HOMEHIGHLIGHT", so that a selected item stands out whenever the scheme allows.
    std::optional<ColorValue> selectionColor() const;

    // The list font: base (the system font with the user's interface font size) changed by the
    // "default" element of the home scheme, then by that of the colour scheme. When the last of
    // them gave a "font-size", that size is scaled from the scheme's "target-width" (default
    // kDefaultTargetWidth) to screenWidth, rounded to the nearest pixel.
    FontDescription font(FontDescription base, int screenWidth) const;

    // The background picture's path: the setting "BgImage" when it is there and not empty;
    // else the "bgimage" of the "background" element, colour scheme first; a relative one is
    // relative to the folder of the file that holds it. Empty when none is named. Throws
    // W32Fault(kPathTooLong) for a path longer than kMaxPicturePath.
    std::string backgroundImagePath(const settings::Reader& settings) const;

private:
    struct Document {
        std::string path;
        xml::XmlDocument document;
        xml::XmlElement root;

        static Document load(const std::string& path, std::string_view rootName);
    };

    ThemeScheme(Document home, std::optional<Document> colors)
        : m_home(std::move(home)), m_colors(std::move(colors)) {}

    // The colour scheme (when there is one), then the home scheme.
    template <typename Visit>
    void forEachDocument(Visit visit) const;

    Document m_home;
    std::optional<Document> m_colors;
};

}  // namespace bravik::ui
