// editor_dialog.cpp - the frame of the console's editor dialogs.
#include "console/editors/editor_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "editing/task_commit.h"
#include "resources/bravikmc_ids.h"
#include "ui/guarded.h"
#include "ui/menu_builder.h"
#include "ui/message_boxes.h"
#include "ui/soft_key_bar.h"
#include "ui/text_conversion.h"

namespace bravik::console {

using namespace resources::ids::bravikmc;

namespace {

// What a list shows at least, in characters, however narrow the form.
constexpr int kListMinimumCharacters = 8;

}  // namespace

// The menu's items decide the soft keys: the loop walks them once, and what is set here stays in
// force for the dialog's life. A dialog id without a resource leaves the title unset, and a menu
// id without one returns before any key or signal is set up. The resource module is kept by
// reference, so it must outlive the dialog.
EditorDialog::EditorDialog(QWidget* parent, const resources::ResourceModule& strings,
                           unsigned dialogId, unsigned menuId)
    : ui::FullWindowDialog(parent), m_strings(strings), m_dialogId(dialogId) {
    if (const resources::Dialog* dialog = strings.dialog(dialogId)) {
        setWindowTitle(ui::toQString(dialog->caption));
    }
    const resources::Menu* menu = strings.menu(menuId);
    if (!menu) {
        return;
    }
    for (const resources::MenuItem& item : menu->items) {
        // An id of 0 in m_leftCommand means that no left command has been found yet. With commands
        // 1 and 2 in that order, 1 goes to the left key and 2, finding the left one taken, to the
        // right.
        if (item.kind == resources::MenuItem::Kind::Command && m_leftCommand == 0) {
            m_leftText = ui::toQString(item.text);
            m_leftCommand = item.id;
        } else if (item.kind == resources::MenuItem::Kind::Command) {
            // The id is copied because the lambda runs long after the loop's item reference has
            // ended.
            const unsigned id = item.id;
            softKeys().setRight(ui::toQString(item.text), [this, id] { runCommand(id); });
        } else if (item.kind == resources::MenuItem::Kind::Popup && !m_popup) {
            m_popup = ui::buildMenu(item, this);
            connect(m_popup.get(), &QMenu::triggered, this, [this](QAction* action) {
                // An action without a command id gives 0 and is ignored.
                if (const unsigned id = ui::commandOf(action)) {
                    runCommand(id);
                }
            });
            softKeys().setRightMenu(ui::toQString(item.text), m_popup.get());
        }
    }
    setLeftKeyVisible(true);
    // Preparing at each opening lets the popup show the state of that moment. The call also comes
    // after construction, when preparePopup() reaches the derived class's version. The guard is
    // there because Qt does not support exceptions that leave a slot.
    connect(&softKeys(), &ui::SoftKeyBar::menuAboutToOpen, this, [this](QMenu* opening) {
        if (opening) {
            ui::beepOnFailure([&] { preparePopup(*opening); });
        }
    });
}

// Defined here, where QMenu is a complete type, as the unique_ptr member needs that to delete it;
// the header only declares the class.
EditorDialog::~EditorDialog() = default;

// A dialog whose menu gave no left command keeps the key empty even when visible is true.
void EditorDialog::setLeftKeyVisible(bool visible) {
    if (visible && m_leftCommand != 0) {
        softKeys().setLeft(m_leftText, [this] { runCommand(m_leftCommand); });
    } else {
        softKeys().clear(ui::SoftKeyBar::Side::Left);
    }
}

// The first call installs a layout on content(), and a widget takes only one. A dialog that lays
// out content() itself, as FileChooser does, must therefore not call form() as well.
QWidget* EditorDialog::form() {
    if (!m_scroll) {
        auto* layout = new QVBoxLayout(content());
        layout->setContentsMargins(0, 0, 0, 0);
        m_scroll = new QScrollArea(content());
        // The area itself would be a focus stop that shows nothing and swallows typed text.
        m_scroll->setFocusPolicy(Qt::NoFocus);
        // The page follows the width of the area. With the horizontal bar off, whatever is still
        // wider than that cannot be reached, which is why fitDialogLayout() narrows the lists.
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setWidget(new QWidget(m_scroll));
        layout->addWidget(m_scroll);
        // A field that gets the focus, by Tab, by a check of Done or after a warning, is
        // scrolled into view.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            // The signal covers the whole application, so focus changes in other windows arrive
            // here too, and now is null when no widget has the focus.
            if (now && m_scroll->widget()->isAncestorOf(now)) {
                m_scroll->ensureWidgetVisible(now);
            }
        });
    }
    return m_scroll->widget();
}

void EditorDialog::resetScrollPosition() {
    if (m_scroll) {
        m_scroll->verticalScrollBar()->setValue(0);
    }
}

// A dialog that closed itself before running must not appear: reject() alone would not stop a
// later exec() from showing it. The flag is never reset, so such a dialog stays rejected however
// often it is run.
int EditorDialog::exec() {
    return m_cancelled ? QDialog::Rejected : ui::FullWindowDialog::exec();
}

void EditorDialog::closeWithCancel() {
    m_cancelled = true;
    reject();
}

void EditorDialog::runCommand(unsigned id) {
    command(id);
}

// An override has to pass on the ids it does not handle, as FileChooser does in its default case,
// or Cancel stops working.
void EditorDialog::command(unsigned id) {
    if (id == kCancelCommand) {
        reject();
    }
}

QString EditorDialog::text(unsigned stringId) const {
    return ui::toQString(m_strings.string(stringId));
}

QString EditorDialog::controlText(unsigned controlId) const {
    const resources::Dialog* dialog = m_strings.dialog(m_dialogId);
    const std::string* control = dialog ? dialog->controlText(controlId) : nullptr;
    return control ? ui::toQString(*control) : QString();
}

void EditorDialog::warn(const QString& message) {
    ui::showWarning(this, m_strings.string(kWarning), ui::fromQString(message));
}

void EditorDialog::warnWithErrorIcon(const QString& message) {
    ui::showMessage({this, m_strings.string(kWarning), ui::fromQString(message),
                     ui::MessageIcon::Error, ui::MessageButtons::Ok});
}

bool EditorDialog::ask(const QString& message) {
    return ui::askYesNo(this, m_strings.string(kWarning), ui::fromQString(message));
}

bool EditorDialog::askWithWarningIcon(const QString& message) {
    // Any answer other than Yes counts as No.
    return ui::showMessage({this, m_strings.string(kWarning), ui::fromQString(message),
                            ui::MessageIcon::Warning, ui::MessageButtons::YesNo}) ==
           ui::MessageAnswer::Yes;
}

QLabel* makeLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(QApplication::font());
    return label;
}

// The search goes through all levels below root but finds only labels that exist now; a label
// added later gets the font from makeLabel() or another call.
void setLabelFont(QWidget* root) {
    const QFont font = QApplication::font();
    for (QLabel* label : root->findChildren<QLabel*>()) {
        label->setFont(font);
    }
}

void fitDialogLayout(QWidget* page) {
    // A list is as wide as its longest item by default, which in some languages is wider than the
    // window: the form would then run under its scroll bar and past the window's edge. Lists take
    // the form's width instead, and cut an item that is longer.
    for (QComboBox* list : page->findChildren<QComboBox*>()) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(kListMinimumCharacters);
    }
    if (QLayout* layout = page->layout()) {
        const QMargins margins = layout->contentsMargins();
        // The left margin is used on the right as well: margins of 9 and 0 become 9 and 9.
        // Activating the layout then applies this at once and not at the next pass of the event
        // loop.
        layout->setContentsMargins(margins.left(), margins.top(), margins.left(), margins.bottom());
        layout->activate();
    }
}

std::string readTrimmedText(const QLineEdit& field) {
    return editing::trimSpaces(ui::fromQString(field.text()));
}

void showFailure(QWidget* parent, unsigned message) noexcept {
    ui::showCurrentFailure(parent, {message, kError, kUnexpectedError});
}

}  // namespace bravik::console
