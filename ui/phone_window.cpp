// phone_window.cpp - the phone-shaped top-level window.
#include "ui/phone_window.h"

#include <QApplication>
#include <QVBoxLayout>

#include "ui/soft_key_bar.h"

namespace bravik::ui {

PhoneWindow::PhoneWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_softKeys = new SoftKeyBar(this);
    layout->addWidget(m_softKeys);
    resize(kDefaultWidth, kDefaultHeight);
}

PhoneWindow::~PhoneWindow() = default;

void PhoneWindow::setContent(QWidget* content) {
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    if (m_content) {
        layout->removeWidget(m_content);
        delete m_content;
    }
    m_content = content;
    if (content) {
        content->setParent(this);
        layout->insertWidget(0, content, 1);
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
