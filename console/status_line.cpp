// status_line.cpp - the console's status line.
#include "console/status_line.h"

#include <QResizeEvent>

namespace bravik::console {

namespace {

constexpr int kMargin = 3;

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
    setWordWrap(true);
    // A note can quote names or file content, so characters such as < show as typed.
    setTextFormat(Qt::PlainText);
    setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    hide();
}

void StatusLine::setNote(const QString& text) {
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    setText(line);
    setVisible(!line.isEmpty());
    // A line hidden until now may not have been laid out yet, so its own width can be out of date.
    fitHeight(parentWidget() ? parentWidget()->width() : width());
}

void StatusLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fitHeight(width());
}

void StatusLine::fitHeight(int width) {
    const int height = heightForWidth(width);
    // A new height resizes the label and leads back here through resizeEvent; the comparison ends
    // that once the height fits the width.
    if (height > 0 && height != this->height()) {
        setFixedHeight(height);
    }
}

}  // namespace bravik::console
