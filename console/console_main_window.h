// console_main_window.h - the console's main window: the task list under the Actions and Menu
// soft keys, the routing of commands and shortcut keys, and the task actions.
#pragma once

#include <QMenu>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/status_line.h"
#include "console/task_list_control.h"
#include "resources/bravikmc_ids.h"
#include "ui/phone_window.h"

namespace bravik::platform {
class SettingsStore;
}

namespace bravik::ui {
class HomeTheme;
}

namespace bravik::console {

// What the console's main builds and hands down; each outlives the window.
struct ConsoleServices {
    platform::SettingsStore& settings;
    taskdoc::TaskStore& tasks;
    resources::ResourceModule& resources;
    EditorLauncher& editors;
    ui::HomeTheme& theme;
};

// The commands of the main window's menus.
// Enable is not in the menu resource, which holds Disable; the two are swapped as the selection's
// state asks, so Enable's number is the console's own.
inline constexpr unsigned kEnableCommand = 32781;
// The Language popup's items are made from the satellites, from its first item's number on.
inline constexpr unsigned kFirstLanguageCommand = resources::ids::bravikmc::kFirstLanguage;
inline constexpr unsigned kLastLanguageCommand = kFirstLanguageCommand + 255;

class ConsoleMainWindow : public ui::PhoneWindow {
    Q_OBJECT

public:
    // Builds the soft keys from the main menu of the current resources and loads the list.
    // Throws faults::Fault of string 140 when the menu resource is missing.
    explicit ConsoleMainWindow(const ConsoleServices& services);
    ~ConsoleMainWindow() override;

    TaskListControl& list() { return *m_list; }
    // Under the list: the reason of a selected entry that could not be loaded, and the list's
    // notices.
    StatusLine& statusLine() { return *m_status; }
    // The popups of the left ("Actions") and the right ("Menu") soft key.
    QMenu& actionsMenu() { return *m_popups.at(0); }
    QMenu& mainMenu() { return *m_popups.at(1); }

    // Runs a command by number; numbers no one handles are ignored.
    void runCommand(unsigned command);
    // Prepares a popup of the soft keys before it opens: Enable or Disable after the selected
    // item's state, and the commands that need a selection greyed without one.
    void updateActionsMenu(QMenu& popup);

    // Run once after the window has closed; the language change sets it to restart the console.
    void setExitAction(std::function<void()> action) { m_exitAction = std::move(action); }
    const std::function<void()>& exitAction() const { return m_exitAction; }

    // The actions.
    void newAlarm();
    void newTask();
    void editSelected();
    enum class Toggle { Menu, Key };
    void setSelectedEnabled(bool enabled, Toggle source);
    void toggleSelected();
    void deleteSelected();
    void refresh();

    // The settings of the Menu.
    void toggleDefaultBackground();
    void editDefaultAlarm();
    // Fills the Language popup anew: one item for each language of a satellite next to the
    // program and for the program's own, in its own name, the current one checked.
    void rebuildLanguageMenu();
    // A Language item: stores "langid" and offers to restart the console in that language.
    void chooseLanguage(unsigned command);
    // The popup Settings > Language; nullptr when the menu resource has none.
    QMenu* languageMenu() const { return m_languageMenu; }
    void showAbout();
    void openHelp();
    // The list's appearance after "DefaultBackground": the system's colours or the theme's look,
    // in the theme's font either way.
    ListAppearance listAppearance() const;

private:
    bool handleShortcutKey(QKeyEvent* event);
    void startSchedulerReporting();
    // Removes the entries of exactly these names, where there are any.
    void removeEntries(const std::vector<std::string>& names);
    // Runs New Alarm's or New Task's editor (edit), whose Done writes the task
    // (TaskChanges::create), then lists it at its sorted place, selected; the entries of the
    // tasks it replaced go.
    void createEditedTask(TaskModel& model, const std::function<EditorFlags()>& edit);

    // The status line after the selection: the reason of an entry that could not be loaded;
    // nothing for any other.
    void showSelectionStatus();

    ConsoleServices m_services;
    DescriptionContext m_context;
    TaskListControl* m_list;
    StatusLine* m_status;
    std::vector<std::unique_ptr<QMenu>> m_popups;
    std::function<void()> m_exitAction;
    QMenu* m_languageMenu = nullptr;
    bool m_languageMenuBuilt = false;
};

// The item icons of the current resources: picture 200 (24-pixel images) where the system's small
// icons are at most 16 pixels wide, else 201 (32 pixels); a null pixmap when it cannot be read.
QPixmap loadItemIcons(const resources::ResourceModule& module, int smallIconWidth);

// "DefaultBackground" is on: the list takes the system's colours and no picture.
bool defaultBackground(const settings::Reader& settings);

// The languages of the satellites that lie next to the module's program
// (ResourceModule::satelliteLanguages over the files of its folder) and the program's own, 1033:
// ascending, without duplicates.
std::vector<locale::LangId> satelliteLanguages(const resources::ResourceModule& module);

// The help page for the interface language: "<modulePath>.<4 lowercase hex digits>.htm" when
// that file exists, else "<modulePath>.htm"; empty for a path of 5 characters or fewer.
std::string helpPagePath(const std::string& modulePath, locale::LangId language);

// Creates the tasks folder at start-up (TaskStore::ensureTasksFolder). Its failure throws a
// faults::Fault "Can't create the tasks folder '<folder>'" with the reason on a second line, so
// that the start-up message says which folder it is.
void createTasksFolder(taskdoc::TaskStore& tasks, const resources::ResourceModule& strings);

// Starts the console again, for a language change: the new process becomes the console once this
// one has stopped listening. Throws faults::W32Fault when it cannot be started.
void restartConsole();

// The locales of the descriptions: the interface language's and the user's.
DescriptionLocales descriptionLocales(const resources::ResourceModule& module);

}  // namespace bravik::console
