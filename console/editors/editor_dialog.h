// editor_dialog.h - the frame of the console's editor dialogs: a full-window dialog with its
// caption and soft keys from the resources, and the conventions every editor shares.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "common/resource_module.h"
#include "ui/full_window_dialog.h"

class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;

namespace bravik::console {

// Soft-key and menu commands that every editor menu uses.
inline constexpr unsigned kDoneCommand = 1;
inline constexpr unsigned kCancelCommand = 2;

// The left soft key runs the menu resource's first command; the right one opens its popup. Both
// end in command(), which a dialog overrides; Cancel closes with Rejected unless it does.
class EditorDialog : public ui::FullWindowDialog {
    Q_OBJECT

public:
    EditorDialog(QWidget* parent, const resources::ResourceModule& strings, unsigned dialogId,
                 unsigned menuId);
    ~EditorDialog() override;

    // Runs a command as the soft keys and the menu do.
    void runCommand(unsigned command);
    // The popup of the right soft key; nullptr when the menu has none.
    QMenu* popupMenu() const { return m_popup.get(); }

    // Rejected at once when the dialog could not be set up or has closed itself meanwhile.
    int exec() override;

protected:
    virtual void command(unsigned id);
    // Just before the popup opens.
    virtual void preparePopup(QMenu&) {}
    // A page inside content() that scrolls when its fields are taller than the dialog; made on
    // first use.
    QWidget* form();
    // Back to the top of the form, after its fields changed.
    void resetScrollPosition();
    // Hides or shows the left soft key (the chooser's "Open" on an empty folder).
    void setLeftKeyVisible(bool visible);
    // Closes with Cancel, also when the dialog is not running yet (a failed set-up).
    void closeWithCancel();

    QString text(unsigned stringId) const;
    // A control text of the dialog resource; empty when the dialog has none.
    QString controlText(unsigned controlId) const;
    const resources::ResourceModule& strings() const { return m_strings; }

    void warn(const QString& text);
    // A warning with the error icon, as the years field reports a bad text.
    void warnWithErrorIcon(const QString& text);
    bool ask(const QString& text);
    // A Yes/No question with the warning icon, for what is likely a mistake but may be meant.
    bool askWithWarningIcon(const QString& text);

private:
    const resources::ResourceModule& m_strings;
    unsigned m_dialogId;
    QString m_leftText;
    unsigned m_leftCommand = 0;
    QScrollArea* m_scroll = nullptr;
    std::unique_ptr<QMenu> m_popup;
    bool m_cancelled = false;
};

// A label of the dialog's form, in the label font.
QLabel* makeLabel(const QString& text, QWidget* parent);

// The label font: the home-screen theme's once it exists; the system font is what "no scheme"
// gives. Applied to every QLabel below root.
void setLabelFont(QWidget* root);
// Fields span the width of the dialog with equal margins on both sides, and lists are never wider
// than that.
void fitDialogLayout(QWidget* page);
// The field's text without leading and trailing spaces (U+0020 only).
std::string readTrimmedText(const QLineEdit& field);
// Shows the exception being handled as the editor failure message (format "...%n%1"), with the
// caption "Error"; call it only inside a catch block. Never throws.
void showFailure(QWidget* parent, unsigned message) noexcept;

}  // namespace bravik::console
