// message_boxes.cpp - QMessageBox behind the message-box seam.
#include "ui/message_boxes.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/text_conversion.h"

namespace bravik::ui {
namespace {

class QtMessageBoxes final : public MessageBoxes {
public:
    MessageAnswer show(const MessageRequest& request) override {
        QMessageBox box(request.parent);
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
