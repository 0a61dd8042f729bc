// phone_window.h - the phone-shaped top-level window of the console and the reminder: a content
// area above a soft-key bar.
#pragma once

#include <QWidget>

class QVBoxLayout;

namespace bravik::ui {

class SoftKeyBar;

class PhoneWindow : public QWidget {
    Q_OBJECT

public:
    // Portrait, the size of the phone's screen; the user may resize it.
    static constexpr int kDefaultWidth = 240;
    static constexpr int kDefaultHeight = 320;

    explicit PhoneWindow(QWidget* parent = nullptr);
    ~PhoneWindow() override;

    // Puts content above the soft keys; the window owns it and deletes the one it replaces.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    SoftKeyBar& softKeys() { return *m_softKeys; }

    QSize sizeHint() const override;

    // Shows the window if it is hidden, brings it to the front and raises the modal dialog that
    // it shows, if any, above it.
    void activate();

private:
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    SoftKeyBar* m_softKeys;
};

}  // namespace bravik::ui
