// picker_edit.h - a text field that also opens a chooser from the keyboard.
#pragma once

#include <QLineEdit>

namespace bravik::console {

// Enter, Left with the cursor at the start and Right with it at the end ask for the chooser;
// every other key edits as usual.
class PickerEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit PickerEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

signals:
    void picked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace bravik::console
