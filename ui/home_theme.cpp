// home_theme.cpp - the home-screen theme on Qt: the scheme's colours as QColor, its font as
// QFont and its picture as QPixmap, with the application's palette and font as the fallback.
#include "ui/home_theme.h"

#include <QApplication>
#include <QByteArray>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <exception>
#include <string>

#include "common/file_descriptor.h"

namespace bravik::ui {
namespace {

// Background pictures are a screen's worth of pixels; a file far bigger is not one.
constexpr std::size_t kMaxPictureBytes = 16 * 1024 * 1024;

QColor systemColor(QPalette::ColorRole role) {
    return QApplication::palette().color(QPalette::Active, role);
}

// The user's interface font size in pixels: the application font's pixel size, or its point
// size at the screen's logical resolution; 0 when neither is known.
int interfaceFontPixels(const QFont& font) {
    if (font.pixelSize() > 0) {
        return font.pixelSize();
    }
    if (font.pointSizeF() <= 0) {
        return 0;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
    return static_cast<int>(std::lround(font.pointSizeF() * dpi / 72.0));
}

QFont boldApplicationFont() {
    QFont font = QApplication::font();
    font.setWeight(QFont::Bold);
    return font;
}

}  // namespace

HomeTheme::HomeTheme(const settings::Reader& settings)
    : m_settings(settings), m_labelFont(boldApplicationFont()) {}

void HomeTheme::loadTheme() {
    // The previous documents go before the new ones are read.
    m_scheme.reset();
    m_labelFont = boldApplicationFont();
    m_scheme = ThemeScheme::load(m_settings);
}

QColor HomeTheme::toQColor(ColorValue value) {
    if (value == kTransparent) {
        return QColor(Qt::transparent);
    }
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

std::optional<QColor> HomeTheme::namedColor(std::string_view name) const {
    if (!m_scheme) {
        return std::nullopt;
    }
    const auto value = m_scheme->namedColor(name);
    return value ? std::optional(toQColor(*value)) : std::nullopt;
}

std::optional<QColor> HomeTheme::formatColor(std::string_view element, std::string_view attribute,
                                             ItemState state) const {
    if (!m_scheme) {
        return std::nullopt;
    }
    const auto value = m_scheme->formatColor(element, attribute, state);
    return value ? std::optional(toQColor(*value)) : std::nullopt;
}

QColor HomeTheme::windowColor() const {
    return systemColor(QPalette::Base);
}

QColor HomeTheme::windowTextColor() const {
    return systemColor(QPalette::Text);
}

QColor HomeTheme::highlightColor() const {
    return systemColor(QPalette::Highlight);
}

QColor HomeTheme::highlightTextColor() const {
    return systemColor(QPalette::HighlightedText);
}

QColor HomeTheme::backgroundColor() const {
    const auto value = m_scheme ? m_scheme->backgroundColor() : std::nullopt;
    return value ? toQColor(*value) : systemColor(QPalette::Window);
}

QColor HomeTheme::itemBackgroundColor() const {
    return toQColor(m_scheme ? m_scheme->itemBackgroundColor() : kTransparent);
}

QColor HomeTheme::textColor() const {
    const auto value = m_scheme ? m_scheme->textColor() : std::nullopt;
    return value ? toQColor(*value) : windowTextColor();
}

QColor HomeTheme::selectedTextColor() const {
    const auto value = m_scheme ? m_scheme->selectedTextColor() : std::nullopt;
    return value ? toQColor(*value) : highlightTextColor();
}

QColor HomeTheme::selectionColor() const {
    const auto value = m_scheme ? m_scheme->selectionColor() : std::nullopt;
    return value ? toQColor(*value) : highlightColor();
}

QFont HomeTheme::themeFont(int screenWidth) const {
    const QFont system = QApplication::font();
    if (!m_scheme) {
        return system;
    }
    FontDescription base{system.family().toStdString(), 0, system.weight(), system.italic()};
    if (const int pixels = interfaceFontPixels(system); pixels > 0) {
        base.height = -pixels;
    }
    const FontDescription description = m_scheme->font(base, screenWidth);

    QFont font = system;
    font.setFamily(QString::fromStdString(description.face));
    // Qt sizes a font by the height of its characters either way.
    if (description.height != 0) {
        font.setPixelSize(std::abs(description.height));
    }
    if (description.weight > 0) {
        font.setWeight(static_cast<QFont::Weight>(description.weight));
    }
    font.setItalic(description.italic);
    return font;
}

QFont HomeTheme::themeFont(const QWidget& window) const {
    return themeFont(window.width());
}

QPixmap HomeTheme::backgroundImage() const {
    if (!m_scheme) {
        return {};
    }
    try {
        const std::string path = m_scheme->backgroundImagePath(m_settings);
        if (path.empty()) {
            return {};
        }
        // Read like every other file the settings name, so that a FIFO or a huge file is
        // refused rather than waited for.
        const std::string bytes = files::readFile(path, kMaxPictureBytes);
        QImage image;
        if (!image.loadFromData(
                QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())))) {
            return {};
        }
        return QPixmap::fromImage(image);
    } catch (const std::exception&) {
        // A picture that cannot be had leaves the plain background colour.
        return {};
    }
}

}  // namespace bravik::ui
