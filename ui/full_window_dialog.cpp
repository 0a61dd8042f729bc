// full_window_dialog.cpp - a modal dialog over the whole phone window.
#include "ui/full_window_dialog.h"

#include <QVBoxLayout>

#include "ui/phone_window.h"
#include "ui/soft_key_bar.h"

namespace bravik::ui {

// Stacks a stretching content widget above a soft key bar, without margins, and lays the dialog
// over the parent's top-level window. The constructor sets that geometry once, and showEvent takes
// it afresh because the window may have moved or changed size since.
FullWindowDialog::FullWindowDialog(QWidget* parent) : QDialog(parent) {
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_content = new QWidget(this);
    layout->addWidget(m_content, 1);
    m_softKeys = new SoftKeyBar(this);
    layout->addWidget(m_softKeys);
    if (parent) {
        setGeometry(parent->window()->geometry());
    } else {
        // With no owner to measure, the phone window's default size stands in.
        resize(PhoneWindow::kDefaultWidth, PhoneWindow::kDefaultHeight);
    }
}

FullWindowDialog::~FullWindowDialog() = default;

void FullWindowDialog::showEvent(QShowEvent* event) {
    if (parentWidget()) {
        setGeometry(parentWidget()->window()->geometry());
    }
    QDialog::showEvent(event);
}

}  // namespace bravik::ui
