// value_select_dialog.h - the list of a field's values with check boxes, to pick a set.
#pragma once

#include <cstdint>

#include "console/editors/editor_context.h"
#include "console/editors/editor_dialog.h"

class QListWidget;

namespace bravik::console {

// Values are numbered as valueItems() numbers them: days of the week Monday-first, the other
// fields as in a schedule. Done returns the checked values, Cancel nothing.
class ValueSelectDialog : public EditorDialog {
    Q_OBJECT

public:
    // Throws faults::W32Fault when the locale cannot name a value.
    ValueSelectDialog(QWidget* parent, const EditorContext& context, ValueKind kind,
                      std::uint64_t initial);

    // The checked values.
    std::uint64_t selection() const;
    QListWidget& list() const { return *m_list; }

protected:
    void command(unsigned id) override;

private:
    void checkAll(bool checked);

    QListWidget* m_list;
};

}  // namespace bravik::console
