// selector_label.cpp - the focusable label that opens a picker.
#include "console/editors/selector_label.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace bravik::console {
namespace {

// Paints a one-line label by hand and turns a key or a click on it into picked(). What is drawn
// comes from m_text, the palette, the style and the focus, so setText and the focus handlers just
// call update() and leave the drawing to paintEvent. There the arrow takes its strip first,
// fittedText cuts the text to the width that remains, and the focus frame goes on last, over both.
constexpr int kTextInset = 2;
const QString kEllipsis = QStringLiteral("...");

}  // namespace

SelectorLabel::SelectorLabel(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {
    setFocusPolicy(Qt::StrongFocus);
    // Promises Qt that paintEvent covers the whole widget, so no background is erased first; the
    // fillRect over the full area must stay, or stale pixels would show.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SelectorLabel::setText(const QString& text) {
    if (text != m_text) {
        m_text = text;
        update();
    }
}

QSize SelectorLabel::sizeHint() const {
    return {100, fontMetrics().height() + 2 * kTextInset + 2};
}

QString SelectorLabel::fittedText(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    const int room = width - metrics.horizontalAdvance(kEllipsis);
    int fits = 0;
    // Measures the whole prefix, so kerning counts. At 8 pixels a character, 12 characters in 80
    // pixels leave a room of 56 beside a 24-pixel "...", so 7 are kept. A negative room keeps
    // none.
    while (fits < text.size() && metrics.horizontalAdvance(text.left(fits + 1)) <= room) {
        ++fits;
    }
    return fits < 4 ? kEllipsis : text.left(fits) + kEllipsis;
}

void SelectorLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, palette().brush(QPalette::Base));
    const QColor ink = palette().color(QPalette::WindowText);

    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    const int strip = std::min(iconSize, area.width());
    const QRect arrow(area.right() - strip + 1, area.top(), strip, area.height());
    // A 16-pixel icon in a label 22 high gives half = 4: a triangle 4 wide and 8 high, pointing
    // right.
    const int half = std::max(2, std::min(arrow.width(), arrow.height()) / 4);
    const QPoint centre = arrow.center();
    QPainterPath triangle;
    triangle.moveTo(centre.x() - half / 2, centre.y() - half);
    triangle.lineTo(centre.x() - half / 2 + half, centre.y());
    triangle.lineTo(centre.x() - half / 2, centre.y() + half);
    triangle.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(triangle, ink);
    painter.setRenderHint(QPainter::Antialiasing, false);

    const QRect textArea = QRect(area.left(), area.top(), area.width() - strip, area.height())
                               .adjusted(kTextInset, kTextInset, -kTextInset, -kTextInset);
    painter.setPen(ink);
    painter.setClipRect(textArea);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                     fittedText(m_text, fontMetrics(), textArea.width()));
    painter.setClipping(false);

    if (hasFocus()) {
        painter.setPen(ink);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle, hence
        // the -1.
        painter.drawRect(area.adjusted(0, 0, -1, -1));
    }
}

void SelectorLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Select:
        case Qt::Key_Right:
            event->accept();
            emit picked();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void SelectorLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the label drops the click.
    if (rect().contains(event->position().toPoint())) {
        emit picked();
    }
}

void SelectorLabel::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void SelectorLabel::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace bravik::console
