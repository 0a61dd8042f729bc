// full_window_dialog.h - a modal dialog that covers the phone window it belongs to, with soft
// keys of its own.
#pragma once

#include <QDialog>

namespace bravik::ui {

class SoftKeyBar;

// Content goes into content(); the soft keys usually close it with accept() ("Done") or
// reject() ("Cancel"), or open a menu. exec() returns QDialog::Accepted or Rejected.
class FullWindowDialog : public QDialog {
    Q_OBJECT

public:
    explicit FullWindowDialog(QWidget* parent);
    ~FullWindowDialog() override;

    QWidget* content() const { return m_content; }
    SoftKeyBar& softKeys() { return *m_softKeys; }

protected:
    // Takes the geometry of the owner's window each time it is shown.
    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_content;
    SoftKeyBar* m_softKeys;
};

}  // namespace bravik::ui
