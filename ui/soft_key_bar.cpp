// soft_key_bar.cpp - the two soft keys of a phone window.
#include "ui/soft_key_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

#include "ui/guarded.h"

namespace bravik::ui {

SoftKeyBar::SoftKeyBar(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    for (Side side : {Side::Left, Side::Right}) {
        auto* button = new QPushButton(this);
        button->setFlat(true);
        // The keys are pressed by F1 and F2; the focus stays in the window's content.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, side] { press(side); });
        key(side).button = button;
        if (side == Side::Left) {
            layout->addWidget(button, 0, Qt::AlignLeft);
            layout->addStretch(1);
        } else {
            layout->addWidget(button, 0, Qt::AlignRight);
        }
    }
    // F1 and F2 reach whichever widget of the window has the focus; the bar sees them first.
    QApplication::instance()->installEventFilter(this);
}

bool SoftKeyBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !isVisible()) {
        return false;
    }
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (keyEvent->modifiers() != Qt::NoModifier ||
        (keyEvent->key() != Qt::Key_F1 && keyEvent->key() != Qt::Key_F2) ||
        static_cast<QWidget*>(watched)->window() != window()) {
        return false;
    }
    press(keyEvent->key() == Qt::Key_F1 ? Side::Left : Side::Right);
    return true;
}

SoftKeyBar::~SoftKeyBar() = default;

void SoftKeyBar::setCommand(Side side, const QString& text, std::function<void()> command) {
    Key& k = key(side);
    k.button->setText(text);
    k.command = std::move(command);
    k.menu = nullptr;
}

void SoftKeyBar::setMenu(Side side, const QString& text, QMenu* menu) {
    Key& k = key(side);
    k.button->setText(text);
    k.command = nullptr;
    k.menu = menu;
}

void SoftKeyBar::clear(Side side) {
    setCommand(side, QString(), nullptr);
}

QString SoftKeyBar::text(Side side) const {
    return key(side).button->text();
}

QMenu* SoftKeyBar::menu(Side side) const {
    return key(side).menu;
}

void SoftKeyBar::press(Side side) {
    const Key& k = key(side);
    if (k.menu) {
        emit menuAboutToOpen(k.menu);
        // The menu opens upwards from the key, inside the window where it fits.
        const QSize size = k.menu->sizeHint();
        QPoint at = k.button->mapToGlobal(QPoint(0, 0));
        at.ry() -= size.height();
        if (side == Side::Right) {
            at.rx() += k.button->width() - size.width();
        }
        k.menu->popup(at);
        k.menu->setActiveAction(nullptr);
    } else if (k.command) {
        // Commands catch their own failures; this is the last stop before the event loop.
        beepOnFailure(k.command);
    }
}

}  // namespace bravik::ui
