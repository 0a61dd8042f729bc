// about_box.cpp - the About box's lines and their painting.
#include "console/about_box.h"

#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "common/resource_module.h"
#include "resources/bravikmc_ids.h"
#include "ui/guarded.h"
#include "ui/soft_key_bar.h"
#include "ui/text_conversion.h"

namespace bravik::console {

using namespace resources::ids::bravikmc;

// Collects the version fields of a resource module into styled lines and paints them, centred
// below the program icon, in a dialog. The lines are gathered once, while the box is constructed;
// its page then reads the box's lines and icon again at each paint and stacks them from top to
// bottom. A field or an icon that is missing takes no space.
std::vector<AboutLine> aboutLines(const resources::ResourceModule& module) {
    std::vector<AboutLine> lines;
    const auto add = [&](const char* field, AboutLine::Style style, bool gapAbove = false) {
        const std::string* value = module.versionField(field);
        if (value) {
            lines.push_back({ui::toQString(*value), style, gapAbove});
        }
        return value != nullptr;
    };
    if (add("ProductName", AboutLine::Style::Product)) {
        add("ProductVersion", AboutLine::Style::Text);
    }
    add("SpecialBuild", AboutLine::Style::Text);
    // The gap is there whether or not anything follows it.
    const std::size_t afterGap = lines.size();
    add("LegalCopyright", AboutLine::Style::Text);
    add("CompanyName", AboutLine::Style::Company);
    if (const std::string* translated = module.versionField("Translated")) {
        lines.push_back({ui::toQString(module.string(kTranslatedBy)), AboutLine::Style::Text});
        lines.push_back({ui::toQString(*translated), AboutLine::Style::Text});
    }
    // afterGap is the index of the first line added since it was taken, for example 2 when there
    // are a product name and a version but no special build. When nothing was added it equals the
    // size, and indexing with it would run past the end.
    if (afterGap < lines.size()) {
        lines[afterGap].gapAbove = true;
    }
    return lines;
}

// Paints the icon and the lines, centred.
class AboutBox::Page : public QWidget {
public:
    Page(const AboutBox& box, QWidget* parent) : QWidget(parent), m_box(box) {}

protected:
    // An exception must not travel through Qt's event dispatch, so all painting runs inside
    // beepOnFailure.
    void paintEvent(QPaintEvent*) override {
        ui::beepOnFailure([&] { paint(); });
    }

private:
    void paint() {
        QPainter painter(this);
        const QRect area = rect().adjusted(2, 2, -2, -2);
        int top = area.top();
        if (!m_box.icon().isNull()) {
            painter.drawPixmap(
                QRect((width() - kAboutIconSize) / 2, 10, kAboutIconSize, kAboutIconSize),
                m_box.icon());
            // The area starts at 2, so the first line now starts at 66, below an icon that covers
            // the rows 10 to 53. Without an icon the text starts at 2.
            top += 64;
        }
        QFont product = font();
        product.setWeight(QFont::Bold);
        QFont text = font();
        // One pixel smaller than the dialog's font.
        const int pixels = text.pixelSize() > 0 ? text.pixelSize() : QFontInfo(text).pixelSize();
        // pixelSize() is -1 for a font sized in points, which is why QFontInfo supplies the size
        // then. The lower bound keeps the argument above 0, as setPixelSize requires.
        text.setPixelSize(std::max(1, pixels - 1));
        const QColor textColor = palette().color(QPalette::ToolTipText);
        for (const AboutLine& line : m_box.lines()) {
            if (line.gapAbove) {
                top += kAboutGap;
            }
            const bool isProduct = line.style == AboutLine::Style::Product;
            painter.setFont(isProduct ? product : text);
            painter.setPen(isProduct                                 ? kAboutProductColor
                           : line.style == AboutLine::Style::Company ? kAboutCompanyColor
                                                                     : textColor);
            const int flags = Qt::AlignHCenter | Qt::AlignTop |
                              (isProduct ? Qt::TextWordWrap : Qt::TextSingleLine);
            // The font is set before this because boundingRect measures with the painter's current
            // font. bounds keeps this line's own top while top moves on, so a product name wrapped
            // into two rows is drawn where it was measured and pushes the next line down by both.
            const QRect bounds(area.left(), top, area.width(), area.bottom() - top);
            top += painter.boundingRect(bounds, flags, line.text).height();
            painter.drawText(bounds, flags, line.text);
        }
    }

    const AboutBox& m_box;
};

AboutBox::AboutBox(QWidget* parent, const resources::ResourceModule& module)
    : ui::FullWindowDialog(parent), m_lines(aboutLines(module)) {
    if (const resources::Dialog* dialog = module.dialog(kAboutDialog)) {
        setWindowTitle(ui::toQString(dialog->caption));
    }
    const auto bytes = module.picture(kProgramIcon);
    // The icon stays null when there are no bytes or they do not decode, and the page then leaves
    // its space out.
    if (!bytes.empty()) {
        m_icon.loadFromData(bytes.data(), static_cast<unsigned>(bytes.size()), "PNG");
    }
    // Stays empty when the menu or its item is missing; the soft key is set all the same.
    QString done;
    if (const resources::Menu* menu = module.menu(kAboutMenu)) {
        for (const resources::MenuItem& item : menu->items) {
            if (item.kind == resources::MenuItem::Kind::Command && item.id == kDone) {
                done = ui::toQString(item.text);
            }
        }
    }
    softKeys().setLeft(done, [this] { accept(); });
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Page(*this, content()));
}

AboutBox::~AboutBox() = default;

}  // namespace bravik::console
