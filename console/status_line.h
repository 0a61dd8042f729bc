// status_line.h - a line of text under the console's list: notes that need no answer.
#pragma once

#include <QLabel>

namespace bravik::console {

// Shows a note under the list, wrapped within the window's width when it is longer than a line
// (a reason with the attribute it names); it takes no room while it has nothing to say.
class StatusLine : public QLabel {
    Q_OBJECT

public:
    explicit StatusLine(QWidget* parent = nullptr);

    // An empty text hides the line. A line break in the text (a reason with its details) reads
    // as a space.
    void setNote(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The layouts above do not ask a child for its height at their width, so the line sets its
    // own height for the width it has.
    void fitHeight(int width);
};

}  // namespace bravik::console
