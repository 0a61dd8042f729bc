// picker_edit.cpp - the text field that opens a chooser.
#include "console/editors/picker_edit.h"

#include <QKeyEvent>

namespace bravik::console {

// Turns certain keys into picked() and leaves the rest to QLineEdit. A selection counts by its
// edges: with all of "abc" selected, start is 0 and end is 3, so Left and Right both open the
// chooser, as they do in an empty field.
void PickerEdit::keyPressEvent(QKeyEvent* event) {
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int end = hasSelectedText() ? selectionEnd() : cursorPosition();
    // Keypad keys carry their own modifier, so it counts as plain. With Shift or Ctrl held, the
    // arrows still select and jump by word.
    const bool plain =
        event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    const bool opens =
        plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                  event->key() == Qt::Key_Select || (event->key() == Qt::Key_Left && start == 0) ||
                  (event->key() == Qt::Key_Right && end == text().size()));
    if (opens) {
        event->accept();
        emit picked();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace bravik::console
