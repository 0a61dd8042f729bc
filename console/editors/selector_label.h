// selector_label.h - a focusable label that opens a picker, as a button would.
#pragma once

#include <QWidget>

namespace bravik::console {

// Shows its text on the list background, with a small arrow at its right edge and a frame while
// it has the focus. Enter, Right and a click ask for the picker. Text that does not fit is cut and
// ended with "...".
class SelectorLabel : public QWidget {
    Q_OBJECT

public:
    explicit SelectorLabel(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QSize sizeHint() const override;

    // The text as drawn in width pixels with the font's metrics: all of it, or its start followed
    // by "...", or "..." alone when fewer than four characters would fit.
    static QString fittedText(const QString& text, const QFontMetrics& metrics, int width);

signals:
    void picked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_text;
};

}  // namespace bravik::console
