// phone_window.cpp - the phone-shaped top-level window.
#include "ui/phone_window.h"

#include <QApplication>
#include <QVBoxLayout>

#include "ui/soft_key_bar.h"

namespace bravik::ui {

// Builds a top-level window around one margin-free column: the soft-key bar goes in at
// construction, and setContent later inserts the content above it. activate then brings the window
// forward, whatever state it was left in.
PhoneWindow::PhoneWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_softKeys = new SoftKeyBar(this);
    m_layout->addWidget(m_softKeys);
    resize(kDefaultWidth, kDefaultHeight);
}

PhoneWindow::~PhoneWindow() = default;

void PhoneWindow::setContent(QWidget* content) {
    if (m_content) {
        m_layout->removeWidget(m_content);
        delete m_content;
    }
    m_content = content;
    // Null is allowed: the old content is gone and the soft keys stay alone.
    if (content) {
        content->setParent(this);
        // Index 0 keeps the content above the bar; stretch 1 hands it the spare height.
        m_layout->insertWidget(0, content, 1);
        setFocusProxy(content);
    }
}

QSize PhoneWindow::sizeHint() const {
    return QSize(kDefaultWidth, kDefaultHeight);
}

void PhoneWindow::activate() {
    if (!isVisible()) {
        show();
    }
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
    // The deepest modal dialog goes on top, as the user left it.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

}  // namespace bravik::ui
