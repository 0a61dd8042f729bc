// message_boxes.h - the message boxes of the windowed programs, behind one seam that tests
// replace with scripted answers.
#pragma once

#include <string>
#include <string_view>

class QWidget;

namespace bravik::ui {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// One message box: owner (nullptr: none), caption (empty: the application's name, which is the
// system's default caption), text, icon and buttons.
struct MessageRequest {
    QWidget* parent = nullptr;
    std::string caption;
    std::string text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

// Shows message boxes. The programs use the QMessageBox one that is current when nothing else is
// installed; a test installs its own for a scope (ScopedMessageBoxes) and answers from a script.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    // Shows the box modally and returns the button the user chose; closing the box without a
    // choice answers No for Yes/No boxes.
    virtual MessageAnswer show(const MessageRequest& request) = 0;

    // The installed boxes, or the QMessageBox ones when none is installed.
    static MessageBoxes& current();
    // Makes boxes current (nullptr: the QMessageBox ones again) and returns the one installed
    // before. The caller keeps boxes alive while they are installed.
    static MessageBoxes* install(MessageBoxes* boxes);
};

// Installs boxes for its lifetime and the previous ones again afterwards.
class ScopedMessageBoxes {
public:
    explicit ScopedMessageBoxes(MessageBoxes& boxes) : m_previous(MessageBoxes::install(&boxes)) {}
    ~ScopedMessageBoxes() { MessageBoxes::install(m_previous); }
    ScopedMessageBoxes(const ScopedMessageBoxes&) = delete;
    ScopedMessageBoxes& operator=(const ScopedMessageBoxes&) = delete;

private:
    MessageBoxes* m_previous;
};

// The usual boxes, through MessageBoxes::current(). Callers load captions and texts from their
// resources.
MessageAnswer showMessage(const MessageRequest& request);
void showError(QWidget* parent, std::string_view caption, std::string_view text);
void showWarning(QWidget* parent, std::string_view caption, std::string_view text);
// A question with Yes and No; true for Yes.
bool askYesNo(QWidget* parent, std::string_view caption, std::string_view text);

}  // namespace bravik::ui
