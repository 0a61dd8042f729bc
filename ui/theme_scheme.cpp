// theme_scheme.cpp - reading the home-screen scheme files: colours, format colours, the font and
// the background picture path.
#include "ui/theme_scheme.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <system_error>
#include <utility>

#include "common/faults.h"
#include "common/file_descriptor.h"
#include "common/text.h"

namespace bravik::ui {
namespace {

// The settings buffer of the scheme file names: 260 UTF-16 code units with the terminator.
constexpr std::size_t kSchemeValueBytes = 520;
// Enough for any path the settings hold, so that a picture path that is too long is noticed
// (and refused) rather than read as absent.
constexpr std::size_t kPictureValueBytes = 1 << 20;
// A face name longer than this does not fit the font description and is ignored.
constexpr std::size_t kMaxFaceName = 31;
// A "font-size" above this is not a font the list can draw and is ignored; so is a weight above
// the heaviest there is.
constexpr std::uint32_t kMaxFontSize = 1000;
constexpr std::uint32_t kMaxFontWeight = 1000;

std::string_view stateName(ItemState state) {
    return state == ItemState::Selected ? "selected" : "unselected";
}

}  // namespace

std::optional<ColorValue> parseColorValue(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') {
        return std::nullopt;
    }
    const std::string_view digits = text.substr(1);
    std::uint32_t rgb = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), rgb, 16);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    // #RRGGBB is read as one number 0xRRGGBB; the colour value holds the channels the other
    // way round.
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

ThemeScheme::Document ThemeScheme::Document::load(const std::string& path,
                                                  std::string_view rootName) {
    xml::XmlDocument document = xml::XmlDocument::load(path);
    const auto root = document.documentElement();
    if (!root || root->name() != rootName) {
        throw faults::Fault(path + ": the root element is not <" + std::string(rootName) + ">");
    }
    // Element handles stay valid when the document moves.
    const xml::XmlElement element = *root;
    return Document{path, std::move(document), element};
}

std::optional<ThemeScheme> ThemeScheme::load(const settings::Reader& settings) {
    try {
        const auto homePath = settings::readString(settings, settings::Hive::CurrentUser, kHomeKey,
                                                   kSchemeValue, kSchemeValueBytes);
        if (!homePath || homePath->empty()) {
            return std::nullopt;
        }
        std::optional<Document> colors;
        const auto colorsPath = settings::readString(
            settings, settings::Hive::CurrentUser, kHomeKey, kColorSchemeValue, kSchemeValueBytes);
        if (colorsPath && !colorsPath->empty()) {
            try {
                colors = Document::load(*colorsPath, "colorscheme");
            } catch (const std::exception&) {
                // The home scheme alone still gives the list its look.
            }
        }
        return ThemeScheme(Document::load(*homePath, "home"), std::move(colors));
    } catch (const std::exception&) {
        // Without its home scheme the theme has nothing to say: the system colours are used.
        return std::nullopt;
    }
}

ThemeScheme ThemeScheme::loadFiles(const std::string& homePath, const std::string& colorsPath) {
    std::optional<Document> colors;
    if (!colorsPath.empty()) {
        colors = Document::load(colorsPath, "colorscheme");
    }
    return ThemeScheme(Document::load(homePath, "home"), std::move(colors));
}

template <typename Visit>
void ThemeScheme::forEachDocument(Visit visit) const {
    if (m_colors && !visit(*m_colors)) {
        return;
    }
    visit(m_home);
}

std::optional<ColorValue> ThemeScheme::namedColor(std::string_view name) const {
    if (name == "transparent") {
        return kTransparent;
    }
    std::optional<ColorValue> color;
    forEachDocument([&](const Document& document) {
        const auto element = document.root.selectElementByAttribute("scheme/color", "name", name);
        if (!element) {
            return true;
        }
        // The first definition found decides, also when its value is not a colour.
        color = parseColorValue(element->attribute("value"));
        return false;
    });
    return color;
}

std::optional<ColorValue> ThemeScheme::formatColor(std::string_view element,
                                                   std::string_view attribute,
                                                   ItemState state) const {
    std::optional<std::string> name;
    forEachDocument([&](const Document& document) {
        const auto found = document.root.selectSingleElement(element);
        if (!found) {
            return true;
        }
        if (const auto format =
                found->selectElementByAttribute("format", "state", stateName(state))) {
            name = format->findAttribute(attribute);
        }
        if (!name) {
            name = found->findAttribute(attribute);
        }
        return !name.has_value();
    });
    if (!name) {
        return std::nullopt;
    }
    return namedColor(*name);
}

std::optional<ColorValue> ThemeScheme::backgroundColor() const {
    return formatColor("background", "bgcolor", ItemState::Unselected);
}

ColorValue ThemeScheme::itemBackgroundColor() const {
    return formatColor("default", "bgcolor", ItemState::Unselected).value_or(kTransparent);
}

std::optional<ColorValue> ThemeScheme::textColor() const {
    if (const auto color = formatColor("default", "fgcolor", ItemState::Unselected)) {
        return color;
    }
    return namedColor("COLOR_HOMETEXT");
}

std::optional<ColorValue> ThemeScheme::selectedTextColor() const {
    if (const auto color = formatColor("default", "fgcolor", ItemState::Selected)) {
        return color;
    }
    return namedColor("COLOR_HIGHLIGHTTEXT");
}

std::optional<ColorValue> ThemeScheme::selectionColor() const {
    const auto homeHighlight = namedColor("COLOR_HOMEHIGHLIGHT");
    auto selected = formatColor("default", "bgcolor", ItemState::Selected);
    if (!selected) {
        selected = homeHighlight;
    }
    if (selected && *selected != itemBackgroundColor()) {
        return selected;
    }
    return homeHighlight ? homeHighlight : selected;
}

FontDescription ThemeScheme::font(FontDescription base, int screenWidth) const {
    FontDescription font = std::move(base);
    bool sized = false;
    for (const Document* document : {&m_home, m_colors ? &*m_colors : nullptr}) {
        if (document == nullptr) {
            continue;
        }
        const auto element = document->root.selectSingleElement("default");
        if (!element) {
            continue;
        }
        sized = false;
        if (const auto face = element->findAttribute("font-face");
            face && text::utf16Length(*face) <= kMaxFaceName) {
            font.face = *face;
        }
        if (const auto style = element->findAttribute("font-style")) {
            font.italic = *style == "italics";
        }
        if (const auto weight = element->findAttribute("font-weight")) {
            if (const auto number = xml::toUInt32(*weight); number && *number <= kMaxFontWeight) {
                font.weight = static_cast<int>(*number);
            } else if (*weight == "bold") {
                font.weight = 700;
            }
        }
        if (const auto size = element->attributeAsUInt32("font-size");
            size && *size <= kMaxFontSize) {
            font.height = static_cast<int>(*size);
            sized = true;
        }
    }
    if (sized) {
        const auto home = m_home.root.selectSingleElement("default");
        const auto target = home ? home->attributeAsUInt32("target-width") : std::nullopt;
        // A target width of 0 would divide by zero; it says as little as a missing one.
        const double targetWidth =
            target && *target > 0 ? static_cast<double>(*target) : kDefaultTargetWidth;
        font.height = static_cast<int>(
            std::lround(static_cast<double>(font.height) * screenWidth / targetWidth));
    }
    return font;
}

std::string ThemeScheme::backgroundImagePath(const settings::Reader& settings) const {
    std::string path = settings::readString(settings, settings::Hive::CurrentUser, kHomeKey,
                                            kBackgroundImageValue, kPictureValueBytes)
                           .value_or("");
    if (path.empty()) {
        forEachDocument([&](const Document& document) {
            const auto background = document.root.selectSingleElement("background");
            const std::string name = background ? background->attribute("bgimage") : "";
            if (name.empty()) {
                return true;
            }
            path = name.front() == '/' ? name : files::folderOf(document.path) + "/" + name;
            return false;
        });
    }
    if (text::utf16Length(path) > kMaxPicturePath) {
        throw faults::W32Fault(kPathTooLong);
    }
    return path;
}

}  // namespace bravik::ui
