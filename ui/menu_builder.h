// menu_builder.h - Qt menus from the menu resources of the installed ResourceModule.
#pragma once

#include <QMenu>
#include <memory>

#include "common/resource_module.h"

namespace bravik::ui {

// The command number of a menu action built here; 0 for an action that has none.
unsigned commandOf(const QAction* action);
// The first action of menu (searched through its submenus too) with the command; nullptr if none.
QAction* findCommand(const QMenu& menu, unsigned command);

// A menu of the popup's items: commands become actions that keep their number (commandOf), and
// the text after a tab is shown as the action's shortcut text (a hint only: the keys are handled
// by the window). Popups become submenus owned by the menu, separators separators.
std::unique_ptr<QMenu> buildMenu(const resources::MenuItem& popup, QWidget* parent);
// An action for a command item: its text, the shortcut text, the number.
QAction* makeCommandAction(const std::string& text, unsigned command, QObject* parent);

// The top-level popups of a menu resource, in order, built with buildMenu; nothing when the module
// has no menu of that id. Top-level commands and separators are left out.
std::vector<std::unique_ptr<QMenu>> buildMenuBar(const resources::ResourceModule& module,
                                                 unsigned menuId, QWidget* parent);

}  // namespace bravik::ui
