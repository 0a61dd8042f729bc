// about_box.h - the About box: the program icon and the version fields of the current resources.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <vector>

#include "ui/full_window_dialog.h"

namespace bravik::resources {
class ResourceModule;
}

namespace bravik::console {

// One line of the About box, from top to bottom.
struct AboutLine {
    enum class Style { Product, Text, Company };
    QString text;
    Style style = Style::Text;
    // A gap of kAboutGap pixels goes above the line.
    bool gapAbove = false;

    friend bool operator==(const AboutLine&, const AboutLine&) = default;
};

inline constexpr int kAboutGap = 10;
inline constexpr int kAboutIconSize = 44;
// The product name's colour and the company's.
inline const QColor kAboutProductColor{29, 98, 161};
inline const QColor kAboutCompanyColor{0, 0, 255};

// The lines of the module's version fields (the satellite's first): the product name and, only
// with it, the version; a special build; after the gap the copyright and the company; and, only
// when the satellite names its translator ("Translated"), string 971 followed by that name.
// Missing fields are left out.
std::vector<AboutLine> aboutLines(const resources::ResourceModule& module);

// Dialog 105 with the soft key of menu 102 ("Done"); Done and Cancel close it.
class AboutBox : public ui::FullWindowDialog {
    Q_OBJECT

public:
    AboutBox(QWidget* parent, const resources::ResourceModule& module);
    ~AboutBox() override;

    const std::vector<AboutLine>& lines() const { return m_lines; }
    // The program icon 100; null when the resources have none.
    const QPixmap& icon() const { return m_icon; }

private:
    class Page;

    std::vector<AboutLine> m_lines;
    QPixmap m_icon;
};

}  // namespace bravik::console
