// scripted_message_boxes.cpp - recorded message boxes with scripted answers.
#include "ui/testing/scripted_message_boxes.h"

namespace bravik::ui::testing {

// Replaces real message boxes in tests: show() records the request before choosing an answer, so a
// box without a scripted answer is recorded too.
MessageAnswer ScriptedMessageBoxes::show(const MessageRequest& request) {
    // Only the presence of a parent is kept, so the record outlives that widget.
    m_shown.push_back(
        {request.parent != nullptr, request.caption, request.text, request.icon, request.buttons});
    if (request.buttons == MessageButtons::Ok) {
        return MessageAnswer::Ok;
    }
    if (m_script.empty()) {
        return MessageAnswer::No;
    }
    const MessageAnswer next = m_script.front();
    m_script.pop_front();
    return next;
}

std::vector<std::string> ScriptedMessageBoxes::texts() const {
    std::vector<std::string> result;
    for (const Shown& box : m_shown) {
        result.push_back(box.text);
    }
    return result;
}

}  // namespace bravik::ui::testing
