// dialog_prompts.h - the message boxes in which an editor's checks warn and ask.
#pragma once

#include <string>

#include "common/resource_module.h"
#include "editing/task_commit.h"
#include "resources/bravikmc_ids.h"
#include "ui/message_boxes.h"

namespace bravik::console {

// The rules of changing tasks, which the console shares with bravikctl.
using namespace editing;

// The checks' boxes, over the editor, with the caption "Warning".
class DialogPrompts : public EditorPrompts {
public:
    DialogPrompts(QWidget* parent, const resources::ResourceModule& strings)
        : m_parent(parent), m_caption(strings.string(resources::ids::bravikmc::kWarning)) {}

    void warn(const std::string& text) override { ui::showWarning(m_parent, m_caption, text); }
    bool ask(const std::string& text) override { return ui::askYesNo(m_parent, m_caption, text); }

private:
    QWidget* m_parent;
    std::string m_caption;
};

}  // namespace bravik::console
