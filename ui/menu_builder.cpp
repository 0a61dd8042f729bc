// menu_builder.cpp - Qt menus from menu resources.
#include "ui/menu_builder.h"

#include <QAction>

#include "ui/text_conversion.h"

namespace bravik::ui {

// Turns menu resources into QMenu trees and finds actions in them again by command number. The
// number travels in the action's data: makeCommandAction stores it, commandOf reads it back, and
// findCommand compares it while descending into submenus. Data that was never set reads as 0, so 0
// cannot be told from "no command".
unsigned commandOf(const QAction* action) {
    return action ? action->data().toUInt() : 0;
}

QAction* findCommand(const QMenu& menu, unsigned command) {
    for (QAction* action : menu.actions()) {
        // An action that opens a submenu is searched through, never matched itself. The search is
        // depth first, so a match inside an earlier submenu wins over a later item of this menu.
        if (action->menu()) {
            if (QAction* found = findCommand(*action->menu(), command)) {
                return found;
            }
        } else if (!action->isSeparator() && commandOf(action) == command) {
            return action;
        }
    }
    return nullptr;
}

QAction* makeCommandAction(const std::string& text, unsigned command, QObject* parent) {
    // QMenu shows what follows a tab as the shortcut text, right-aligned; no key is bound.
    auto* action = new QAction(toQString(text), parent);
    action->setData(command);
    return action;
}

namespace {

void addItems(QMenu& menu, const std::vector<resources::MenuItem>& items) {
    for (const resources::MenuItem& item : items) {
        switch (item.kind) {
            case resources::MenuItem::Kind::Command:
                menu.addAction(makeCommandAction(item.text, item.id, &menu));
                break;
            case resources::MenuItem::Kind::Separator:
                menu.addSeparator();
                break;
            case resources::MenuItem::Kind::Popup: {
                // The parent menu must own the submenu, because addMenu does not take ownership.
                auto* submenu = new QMenu(toQString(item.text), &menu);
                addItems(*submenu, item.items);
                menu.addMenu(submenu);
                break;
            }
        }
    }
}

}  // namespace

// The unique_ptr owns the menu although parent is its Qt parent too, so it must be released before
// parent is destroyed, or the menu is deleted twice.
std::unique_ptr<QMenu> buildMenu(const resources::MenuItem& popup, QWidget* parent) {
    auto menu = std::make_unique<QMenu>(toQString(popup.text), parent);
    addItems(*menu, popup.items);
    return menu;
}

std::vector<std::unique_ptr<QMenu>> buildMenuBar(const resources::ResourceModule& module,
                                                 unsigned menuId, QWidget* parent) {
    std::vector<std::unique_ptr<QMenu>> popups;
    const resources::Menu* menu = module.menu(menuId);
    if (!menu) {
        return popups;
    }
    for (const resources::MenuItem& item : menu->items) {
        // Only popups are kept, so an index into the result can differ from the item's index in
        // the resource.
        if (item.kind == resources::MenuItem::Kind::Popup) {
            popups.push_back(buildMenu(item, parent));
        }
    }
    return popups;
}

}  // namespace bravik::ui
