// home_theme.h - the home-screen theme: the colours, font and background picture of the
// device's home-screen scheme, with the system's palette and font where the scheme says nothing.
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <optional>
#include <string_view>

#include "common/settings.h"
#include "ui/theme_scheme.h"

class QWidget;

namespace bravik::ui {

// The theme of one program. Each program's main creates one (after its QApplication) and hands
// it to the windows that draw with it; it reads the scheme from the settings it is given, which
// must outlive it. It starts without a scheme: call loadTheme() at start-up and again whenever
// the settings or the system's look change.
//
// Colours come as QColor. A scheme's "transparent" is Qt::transparent (alpha 0): filling with
// it draws nothing. Without a scheme, or where the scheme gives nothing, the colours are the
// application palette's: window = Base, window text = Text, highlight = Highlight, highlight
// text = HighlightedText, desktop background = Window.
//
// Nothing here throws: a scheme file that is missing, malformed or has another root element,
// and a picture that does not load, leave the system's colours, font and no picture.
class HomeTheme {
public:
    explicit HomeTheme(const settings::Reader& settings);

    // Reads the scheme the settings name again (dropping the previous one) and makes the label
    // font anew from the application font.
    void loadTheme();

    bool hasScheme() const { return m_scheme.has_value(); }

    // The application font in bold, which the editor dialogs give their labels.
    const QFont& labelFont() const { return m_labelFont; }

    // The scheme's colour of that name (ThemeScheme::namedColor); none without a scheme.
    std::optional<QColor> namedColor(std::string_view name) const;
    // The scheme's colour for an element's colour attribute (ThemeScheme::formatColor).
    std::optional<QColor> formatColor(std::string_view element, std::string_view attribute,
                                      ItemState state) const;

    // The system's colours. (The system always has them here, so the scheme's "COLOR_WINDOW"
    // and its kin, which stand in when the system cannot tell, are never needed.)
    QColor windowColor() const;
    QColor windowTextColor() const;
    QColor highlightColor() const;
    QColor highlightTextColor() const;

    // The task list's colours: the scheme's where it gives them, the system's otherwise.
    // The window background: "background"'s bgcolor, else the desktop background.
    QColor backgroundColor() const;
    // An item's background: "default"'s bgcolor, else transparent.
    QColor itemBackgroundColor() const;
    // An item's text: "default"'s fgcolor, else "COLOR_HOMETEXT", else the window text.
    QColor textColor() const;
    // A selected item's text: "default"'s selected fgcolor, else "COLOR_HIGHLIGHTTEXT", else the
    // highlight text.
    QColor selectedTextColor() const;
    // A selected item's background (ThemeScheme::selectionColor), else the highlight.
    QColor selectionColor() const;

    // The list font for a screen screenWidth pixels wide: without a scheme the application font;
    // with one the application font at the user's interface font size, changed by the scheme
    // (ThemeScheme::font). The programs pass the width of their phone window, which is the
    // device's screen; a scheme's font sizes are scaled to it.
    QFont themeFont(int screenWidth) const;
    // The same for the width of window.
    QFont themeFont(const QWidget& window) const;

    // The background picture (ThemeScheme::backgroundImagePath); a null pixmap without a scheme,
    // without a picture, or when the picture cannot be read (also when its path is too long or
    // it is not a regular file).
    QPixmap backgroundImage() const;

    // A colour value of a scheme as a QColor; kTransparent is Qt::transparent.
    static QColor toQColor(ColorValue value);

private:
    const settings::Reader& m_settings;
    std::optional<ThemeScheme> m_scheme;
    QFont m_labelFont;
};

}  // namespace bravik::ui
