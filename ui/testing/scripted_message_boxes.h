// scripted_message_boxes.h - message boxes for widget tests: each box shown is recorded, and the
// answers come from a script instead of a user.
#pragma once

#include <deque>
#include <vector>

#include "ui/message_boxes.h"

namespace bravik::ui::testing {

// Install with ScopedMessageBoxes. A Yes/No box takes the next scripted answer, or No when the
// script is empty; an Ok box answers Ok without using the script.
class ScriptedMessageBoxes : public MessageBoxes {
public:
    struct Shown {
        bool hadParent = false;
        std::string caption;
        std::string text;
        MessageIcon icon = MessageIcon::None;
        MessageButtons buttons = MessageButtons::Ok;
    };

    MessageAnswer show(const MessageRequest& request) override;

    void answer(MessageAnswer next) { m_script.push_back(next); }
    const std::vector<Shown>& shown() const { return m_shown; }
    // The texts of the boxes shown, in order.
    std::vector<std::string> texts() const;
    void clear() { m_shown.clear(); }

private:
    std::deque<MessageAnswer> m_script;
    std::vector<Shown> m_shown;
};

}  // namespace bravik::ui::testing
