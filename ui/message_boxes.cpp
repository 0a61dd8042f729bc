// message_boxes.cpp - QMessageBox behind the message-box seam.
#include "ui/message_boxes.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <algorithm>

#include "ui/text_conversion.h"

namespace bravik::ui {
namespace {

// A message box that fits its window: the boxes are sized for a desktop screen (up to some 500
// pixels wide), but the programs' windows are phone-sized, so a wider box wraps its text to the
// window's width and the box is placed over that window rather than in the middle of the screen.
class FittedMessageBox final : public QMessageBox {
public:
    explicit FittedMessageBox(QWidget* parent)
        : QMessageBox(parent), m_area(parent ? parent->window() : QApplication::activeWindow()) {}

protected:
    bool event(QEvent* event) override {
        const bool result = QMessageBox::event(event);
        // QMessageBox computes its fixed size for the screen when it is shown and again at each
        // layout request, which follows the show at once (a label or button polished, a font
        // set); fitting it only once leaves the box as wide as the screen allows.
        if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest) {
            fit();
        }
        return result;
    }

private:
    void fit() {
        if (!m_area || !isVisible()) {
            return;
        }
        // The window manager's frame is known only once the box is mapped; until then the
        // owner's frame stands in for it, as both get the same decoration.
        const int frame = std::max(frameGeometry().width() - width(),
                                   m_area->frameGeometry().width() - m_area->width());
        const int inside = m_area->width() - frame;
        if (width() > inside) {
            for (QLabel* label : findChildren<QLabel*>()) {
                label->setWordWrap(true);
            }
            layout()->activate();
            const int height = layout()->hasHeightForWidth()
                                   ? layout()->totalHeightForWidth(inside)
                                   : layout()->totalMinimumSize().height();
            setFixedSize(inside, std::max(height, this->height()));
            // Wrapping and resizing post another layout request, which would size the box for
            // the screen again; QMessageBox drops it the same way after sizing itself.
            QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
        }
        const QRect owner = m_area->frameGeometry();
        const QRect outer = frameGeometry();
        move(owner.x() + (owner.width() - outer.width()) / 2,
             owner.y() + (owner.height() - outer.height()) / 2);
    }

    QPointer<QWidget> m_area;
};

class QtMessageBoxes final : public MessageBoxes {
public:
    MessageAnswer show(const MessageRequest& request) override {
        FittedMessageBox box(request.parent);
        box.setWindowTitle(request.caption.empty() ? QApplication::applicationDisplayName()
                                                   : toQString(request.caption));
        box.setText(toQString(request.text));
        switch (request.icon) {
            case MessageIcon::None:
                break;
            case MessageIcon::Information:
                box.setIcon(QMessageBox::Information);
                break;
            case MessageIcon::Warning:
                box.setIcon(QMessageBox::Warning);
                break;
            case MessageIcon::Error:
                box.setIcon(QMessageBox::Critical);
                break;
            case MessageIcon::Question:
                box.setIcon(QMessageBox::Question);
                break;
        }
        if (request.buttons == MessageButtons::YesNo) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            box.setEscapeButton(QMessageBox::No);
        } else {
            box.setStandardButtons(QMessageBox::Ok);
        }
        const int answer = box.exec();
        if (request.buttons == MessageButtons::YesNo) {
            return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
        }
        return MessageAnswer::Ok;
    }
};

QtMessageBoxes g_qtMessageBoxes;
MessageBoxes* g_installed = nullptr;

}  // namespace

MessageBoxes& MessageBoxes::current() {
    return g_installed ? *g_installed : g_qtMessageBoxes;
}

MessageBoxes* MessageBoxes::install(MessageBoxes* boxes) {
    MessageBoxes* previous = g_installed;
    g_installed = boxes;
    return previous;
}

MessageAnswer showMessage(const MessageRequest& request) {
    return MessageBoxes::current().show(request);
}

void showError(QWidget* parent, std::string_view caption, std::string_view text) {
    showMessage(
        {parent, std::string(caption), std::string(text), MessageIcon::Error, MessageButtons::Ok});
}

void showWarning(QWidget* parent, std::string_view caption, std::string_view text) {
    showMessage({parent, std::string(caption), std::string(text), MessageIcon::Warning,
                 MessageButtons::Ok});
}

bool askYesNo(QWidget* parent, std::string_view caption, std::string_view text) {
    return showMessage({parent, std::string(caption), std::string(text), MessageIcon::Question,
                        MessageButtons::YesNo}) == MessageAnswer::Yes;
}

}  // namespace bravik::ui
