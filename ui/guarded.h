// guarded.h - runs a user action so that no failure escapes into Qt's event loop: a failure is
// shown as an error box naming the action.
#pragma once

#include <string>
#include <utility>

class QWidget;

namespace bravik::ui {

// The resource strings (of the installed ResourceModule) of an action's failure box: the format
// names the failed action and takes the failure's text as %1 ("Can't update task%n%1"); caption 0
// means the system's default caption; unexpected is the text for an exception that is not a
// fault.
struct FailureMessage {
    unsigned format = 0;
    unsigned caption = 0;
    unsigned unexpected = 0;
};

// The box text for the exception being handled: the format with a fault's display text, or the
// unexpected text for anything else. Call it only inside a catch block.
std::string currentFailureText(const FailureMessage& message);

// Shows the exception being handled as an error box owned by parent. Call it only inside a catch
// block. Never throws: when even the box fails, the system beeps.
void showCurrentFailure(QWidget* parent, const FailureMessage& message) noexcept;

// Runs action; a fault or any other exception is caught and shown by showCurrentFailure.
// True when the action ended normally.
template <typename Action>
bool guarded(QWidget* parent, const FailureMessage& message, Action&& action) noexcept {
    try {
        std::forward<Action>(action)();
        return true;
    } catch (...) {
        showCurrentFailure(parent, message);
        return false;
    }
}

// The system's simple beep.
void beep() noexcept;

// Runs action and swallows whatever it throws, with the system's beep: for the few steps whose
// failure has nothing to say to the user.
template <typename Action>
bool beepOnFailure(Action&& action) noexcept {
    try {
        std::forward<Action>(action)();
        return true;
    } catch (...) {
        beep();
        return false;
    }
}

}  // namespace bravik::ui
