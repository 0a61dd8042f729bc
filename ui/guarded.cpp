// guarded.cpp - failure boxes for user actions.
#include "ui/guarded.h"

#include <QApplication>

#include "common/faults.h"
#include "common/message_format.h"
#include "common/resource_module.h"
#include "ui/message_boxes.h"

namespace bravik::ui {

namespace {

// The program's own strings word the refusals of the libraries it uses.
faults::Wording programWording() {
    // No module may be installed; a default Wording is passed on then.
    const resources::ResourceModule* strings = resources::ResourceModule::current();
    return strings ? resources::wordingOf(*strings) : faults::Wording();
}

}  // namespace

std::string currentFailureText(const FailureMessage& message) {
    const std::string failure = faults::currentExceptionText(
        faults::TextRule::AnyFault, resources::loadString(message.unexpected), programWording());
    // When the format yields no text, the bare failure text is shown, so the cause still reaches
    // the user. With "Can't update task%n%1", the failure takes the place of %1.
    return resources::formatMessage(resources::loadString(message.format), {failure})
        .value_or(failure);
}

void showCurrentFailure(QWidget* parent, const FailureMessage& message) noexcept {
    try {
        // Loading and formatting stay inside the try: an exception leaving this noexcept function
        // would end the program.
        const std::string text = currentFailureText(message);
        // A caption of 0 becomes an empty string, which the message box replaces with the
        // application's display name.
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
