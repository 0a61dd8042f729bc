// guarded.cpp - failure boxes for user actions.
#include "ui/guarded.h"

#include <QApplication>

#include "common/faults.h"
#include "common/message_format.h"
#include "common/resource_module.h"
#include "ui/message_boxes.h"

namespace bravik::ui {

std::string currentFailureText(const FailureMessage& message) {
    const std::string failure = faults::currentExceptionText(
        faults::TextRule::AnyFault, resources::loadString(message.unexpected));
    return resources::formatMessage(resources::loadString(message.format), {failure})
        .value_or(failure);
}

void showCurrentFailure(QWidget* parent, const FailureMessage& message) noexcept {
    try {
        const std::string text = currentFailureText(message);
        const std::string caption =
            message.caption != 0 ? resources::loadString(message.caption) : std::string();
        showError(parent, caption, text);
    } catch (...) {
        beep();
    }
}

void beep() noexcept {
    QApplication::beep();
}

}  // namespace bravik::ui
