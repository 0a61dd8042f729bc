// value_select_dialog.cpp - the list of a field's values with check boxes.
#include "console/editors/value_select_dialog.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "resources/bravikmc_ids.h"
#include "ui/text_conversion.h"

namespace bravik::console {

using namespace resources::ids::bravikmc;

// Shows the values of one field as a list with check boxes and turns the checks back into a 64-bit
// mask in which bit n stands for value n. The constructor sets the checks from the initial mask,
// commands change them together or accept the dialog, and selection() reads them back. The list
// items hold the state; no separate mask is kept.
ValueSelectDialog::ValueSelectDialog(QWidget* parent, const EditorContext& context, ValueKind kind,
                                     std::uint64_t initial)
    : EditorDialog(parent, context.strings, kValueSelectDialog, kValueSelectMenu),
      m_list(new QListWidget(content())) {
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const ValueItem& value : valueItems(kind, context.locales.interfaceLocale)) {
        auto* item = new QListWidgetItem(ui::toQString(value.text), m_list);
        // The value itself is stored, not the row, so bits stay right when the values do not start
        // at 0.
        item->setData(Qt::UserRole, value.value);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // For example, an initial mask of 20 (bits 2 and 4) checks the values 2 and 4.
        item->setCheckState((initial >> value.value) & 1 ? Qt::Checked : Qt::Unchecked);
    }
    m_list->setCurrentRow(0);
    m_list->setFocus();
    // Space toggles the check box of the current item, as the phone's Action key did.
    connect(m_list, &QListWidget::itemActivated, this, [](QListWidgetItem* item) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
}

std::uint64_t ValueSelectDialog::selection() const {
    std::uint64_t mask = 0;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem* item = m_list->item(row);
        if (item->checkState() == Qt::Checked) {
            // The 1 is 64 bits wide because shifting a plain int by 32 or more is undefined.
            mask |= std::uint64_t{1} << item->data(Qt::UserRole).toUInt();
        }
    }
    return mask;
}

void ValueSelectDialog::checkAll(bool checked) {
    for (int row = 0; row < m_list->count(); ++row) {
        m_list->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void ValueSelectDialog::command(unsigned id) {
    switch (id) {
        case kDoneCommand:
            accept();
            break;
        case kSelectAll:
            checkAll(true);
            break;
        case kDisable:  // "Unselect All" shares its number with the main menu's Disable
            checkAll(false);
            break;
        default:
            EditorDialog::command(id);
    }
}

}  // namespace bravik::console
