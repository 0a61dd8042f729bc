// soft_key_bar.h - the two soft keys at the bottom of a phone window: each runs a command or
// opens a popup menu; F1 presses the left one and F2 the right one.
#pragma once

#include <QWidget>
#include <functional>

class QMenu;
class QPushButton;

namespace bravik::ui {

class SoftKeyBar : public QWidget {
    Q_OBJECT

public:
    enum class Side { Left, Right };

    // F1 and F2 press the keys while a widget of the bar's window has the keyboard focus.
    explicit SoftKeyBar(QWidget* parent = nullptr);
    ~SoftKeyBar() override;

    // A key that runs command when pressed.
    void setCommand(Side side, const QString& text, std::function<void()> command);
    // A key that opens menu above itself, with text as its label. The bar does not own the menu.
    void setMenu(Side side, const QString& text, QMenu* menu);
    // A key with no text that does nothing.
    void clear(Side side);

    void setLeft(const QString& text, std::function<void()> command) {
        setCommand(Side::Left, text, std::move(command));
    }
    void setRight(const QString& text, std::function<void()> command) {
        setCommand(Side::Right, text, std::move(command));
    }
    void setLeftMenu(const QString& text, QMenu* menu) { setMenu(Side::Left, text, menu); }
    void setRightMenu(const QString& text, QMenu* menu) { setMenu(Side::Right, text, menu); }

    QString text(Side side) const;
    QMenu* menu(Side side) const;

    // What F1 or F2 does: runs the command, or opens the menu (without waiting for a choice).
    void press(Side side);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // Just before a key's menu opens, so that its owner can prepare it.
    void menuAboutToOpen(QMenu* menu);

private:
    struct Key {
        QPushButton* button = nullptr;
        std::function<void()> command;
        QMenu* menu = nullptr;
    };

    Key& key(Side side) { return side == Side::Left ? m_left : m_right; }
    const Key& key(Side side) const { return side == Side::Left ? m_left : m_right; }

    Key m_left;
    Key m_right;
};

}  // namespace bravik::ui
