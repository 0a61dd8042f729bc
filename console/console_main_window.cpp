// console_main_window.cpp - commands, shortcut keys and task actions of the console.
#include "console/console_main_window.h"

#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <optional>

#include "common/faults.h"
#include "common/file_descriptor.h"
#include "common/locale.h"
#include "common/message_format.h"
#include "console/about_box.h"
#include "console/task_load_failure.h"
#include "editing/alarm_commit.h"
#include "editing/companion_launch.h"
#include "editing/task_changes.h"
#include "platform/file_system.h"
#include "platform/process_start.h"
#include "platform/settings_store.h"
#include "platform/user_folders.h"
#include "resources/bravikmc_ids.h"
#include "taskdoc/task_store.h"
#include "ui/guarded.h"
#include "ui/home_theme.h"
#include "ui/menu_builder.h"
#include "ui/message_boxes.h"
#include "ui/soft_key_bar.h"
#include "ui/text_conversion.h"

namespace bravik::console {

using namespace resources::ids::bravikmc;

namespace {

// The property of a Language item that holds its language id.
constexpr const char* kLanguageIdProperty = "languageId";

// Turns menu commands, shortcut keys and the list's edit requests into changes of the task store,
// and keeps the list, the status line and the menus in step with them. An action that changes a
// task first holds back folder changes and finishes loading the list, so that the selected entry
// stays put while a dialog runs its event loop. It then writes the files, updates the entries only
// when that succeeded, and starts the scheduler last. The look and the language come from
// settings, which are read again when they are needed instead of being cached here.
ui::FailureMessage failure(unsigned format) {
    return {format, kError, kUnexpectedError};
}

}  // namespace

// The picture must be a strip of four square icons side by side: 96 by 24 pixels passes, 96 by 32
// does not. Missing, undecodable or wrongly shaped data all give a null pixmap and no exception,
// so the caller has one case to handle.
QPixmap loadItemIcons(const resources::ResourceModule& module, int smallIconWidth) {
    const auto bytes = module.picture(smallIconWidth <= 16 ? kItemIcons24 : kItemIcons32);
    QPixmap icons;
    if (bytes.empty() ||
        !icons.loadFromData(bytes.data(), static_cast<unsigned>(bytes.size()), "PNG") ||
        icons.width() != icons.height() * 4) {
        return QPixmap();
    }
    return icons;
}

// A missing value counts as 0, so the themed look applies until the setting is written; any other
// number selects the plain one.
bool defaultBackground(const settings::Reader& settings) {
    return settings::readDword(settings, settings::Hive::LocalMachine, settings::kBravikKey,
                               settings::kDefaultBackground)
               .value_or(0) != 0;
}

// Only the names of plain files are gathered here; the module decides which of them are its
// satellites. Errors other than W32Fault pass to the caller.
std::vector<locale::LangId> satelliteLanguages(const resources::ResourceModule& module) {
    std::vector<std::string> files;
    try {
        for (auto& entry : platform::listFolder(files::folderOf(module.modulePath()))) {
            if (!entry.isDirectory) {
                files.push_back(std::move(entry.name));
            }
        }
    } catch (const faults::W32Fault&) {
        // A folder that cannot be listed offers no satellites; the own language stays.
    }
    return module.satelliteLanguages(files);
}

// For the module path "/opt/app/console" this tries "/opt/app/console.", the language tag and
// ".htm", and falls back to "/opt/app/console.htm". The fallback is returned without a check that
// it exists. An empty result means that there is no page, which openHelp tests for.
std::string helpPagePath(const std::string& modulePath, locale::LangId language) {
    if (modulePath.size() <= 5) {
        return {};
    }
    const std::string localized = modulePath + "." + resources::languageIdTag(language) + ".htm";
    return platform::queryAttributes(localized) == 0 ? localized : modulePath + ".htm";
}

void createTasksFolder(taskdoc::TaskStore& tasks, const resources::ResourceModule& strings) {
    const std::string folder = tasks.tasksFolder();
    try {
        tasks.ensureTasksFolder();
    } catch (const faults::IFaultBase& fault) {
        // The bare reason is useless to a user who does not know which folder was meant, so it is
        // wrapped in a text that also names the folder. If the format cannot be filled in, the
        // reason alone is thrown.
        const std::string reason = faults::faultText(fault);
        const std::string& format = strings.string(kCantCreateTasksFolder);
        throw faults::Fault(resources::formatMessage(format, {folder, reason}).value_or(reason));
    }
}

// The new process gets no arguments. chooseLanguage hands this function to setExitAction instead
// of calling it while the window is still open.
void restartConsole() {
    platform::startExecutable(platform::modulePath(), {});
}

// The order matters: the language of the resources comes first, the user's own locale second.
DescriptionLocales descriptionLocales(const resources::ResourceModule& module) {
    return {locale::localeOf(module.languageId()), locale::userDefaultLocale()};
}

ConsoleMainWindow::ConsoleMainWindow(const ConsoleServices& services)
    : m_services(services), m_context{services.resources, descriptionLocales(services.resources)} {
    setWindowTitle(ui::toQString(m_services.resources.string(kAppTitle)));
    m_popups = ui::buildMenuBar(services.resources, kMainMenu, this);
    // The code below uses the first two popups without further checks, so a menu resource with
    // fewer must stop the construction here.
    if (m_popups.size() < 2) {
        throw faults::Fault(m_services.resources.string(kCannotCreateMainWindow));
    }
    const int smallIcon = style()->pixelMetric(QStyle::PM_SmallIconSize);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_list = new TaskListControl(services.tasks, m_context,
                                 loadItemIcons(services.resources, smallIcon), content);
    m_status = new StatusLine(content);
    // The stretch factor gives the list all spare height; the status line keeps its own.
    layout->addWidget(m_list, 1);
    layout->addWidget(m_status);
    setContent(content);
    connect(m_list, &TaskListControl::notice, m_status, &StatusLine::setNote);
    connect(m_list, &TaskListControl::selectionChanged, this, [this] { showSelectionStatus(); });
    // The source lets the list ask for its look again later; the call after it sets the look for
    // now.
    m_list->setAppearanceSource([this] { return listAppearance(); });
    m_list->setAppearance(listAppearance());
    // QMenu also emits triggered for the actions of its submenus. The language items therefore
    // reach runCommand through the popup, without connections of their own, even after they were
    // rebuilt.
    for (const auto& popup : m_popups) {
        connect(popup.get(), &QMenu::triggered, this,
                [this](QAction* action) { runCommand(ui::commandOf(action)); });
    }
    // The language submenu is known only as the parent of its placeholder item. If that parent is
    // not a QMenu the cast gives null, and the menu is never rebuilt.
    if (QAction* first = ui::findCommand(*m_popups[1], kFirstLanguage)) {
        m_languageMenu = qobject_cast<QMenu*>(first->parent());
    }
    if (m_languageMenu) {
        connect(m_languageMenu, &QMenu::aboutToShow, this,
                [this] { ui::beepOnFailure([&] { rebuildLanguageMenu(); }); });
    }
    softKeys().setLeftMenu(m_popups[0]->title(), m_popups[0].get());
    softKeys().setRightMenu(m_popups[1]->title(), m_popups[1].get());
    // This runs for whichever soft key menu opens, so updateActionsMenu must cope with a popup
    // that lacks the commands it looks for.
    connect(&softKeys(), &ui::SoftKeyBar::menuAboutToOpen, this,
            [this](QMenu* menu) { ui::beepOnFailure([&] { updateActionsMenu(*menu); }); });
    m_list->setShortcutHandler([this](QKeyEvent* event) { return handleShortcutKey(event); });
    m_list->setEditHandler([this] { editSelected(); });
    // Loading comes after the signals and handlers are connected, so that a notice or a selection
    // change it causes already has a receiver.
    m_list->loadTaskList();
    m_list->setFocus();
}

ConsoleMainWindow::~ConsoleMainWindow() = default;

// Returns whether the key was one of the shortcuts. Shift is let through because many keyboard
// layouts need it for the asterisk, and the keypad flag because digits may come from there;
// Ctrl+1, for example, returns false and creates nothing.
bool ConsoleMainWindow::handleShortcutKey(QKeyEvent* event) {
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
        return false;
    }
    switch (event->key()) {
        case Qt::Key_1:
            newAlarm();
            return true;
        case Qt::Key_2:
            newTask();
            return true;
        case Qt::Key_3:
            toggleSelected();
            return true;
        case Qt::Key_Asterisk:
        case Qt::Key_F8:
            refresh();
            return true;
        default:
            return false;
    }
}

void ConsoleMainWindow::runCommand(unsigned command) {
    switch (command) {
        case kNewAlarm:
            newAlarm();
            break;
        case kNewTask:
            newTask();
            break;
        case kEdit:
            editSelected();
            break;
        case kEnableCommand:
            // The source matters only when nothing is selected: the menu command then beeps, the
            // key stays silent.
            setSelectedEnabled(true, Toggle::Menu);
            break;
        case kDisable:
            setSelectedEnabled(false, Toggle::Menu);
            break;
        case kDelete:
            deleteSelected();
            break;
        case kRefresh:
            refresh();
            break;
        case kExit:
            close();
            break;
        case kDefaultAlarm:
            editDefaultAlarm();
            break;
        case kDefaultBackground:
            toggleDefaultBackground();
            break;
        case kHelp:
            openHelp();
            break;
        case kAbout:
            showAbout();
            break;
        default:
            // Language items have no fixed constants: rebuildLanguageMenu numbers them within this
            // range as it finds satellites. Any other unknown command is ignored.
            if (command >= kFirstLanguageCommand && command <= kLastLanguageCommand) {
                chooseLanguage(command);
            }
            break;
    }
}

// The menu holds a single item for enabling and disabling, which offers the opposite of the
// selected task's state. For an enabled task an "enable" item is exchanged for a "disable" one; if
// the right item is there already, nothing matches and it stays. Without a selection the item
// keeps its last form and is only greyed out.
void ConsoleMainWindow::updateActionsMenu(QMenu& popup) {
    const TaskListItem* selected = m_list->itemAt(m_list->selectedIndex());
    if (selected) {
        const unsigned from = selected->enabled() ? kEnableCommand : kDisable;
        const unsigned to = selected->enabled() ? kDisable : kEnableCommand;
        const unsigned text = selected->enabled() ? kDisableItemText : kEnableItemText;
        for (QAction* action : popup.actions()) {
            if (ui::commandOf(action) == from) {
                QAction* replacement =
                    ui::makeCommandAction(m_services.resources.string(text), to, &popup);
                // The new action goes in before the old one leaves, because the old one marks the
                // position. removeAction does not destroy an action, so it is deleted separately;
                // the loop runs over a copy of the list and ends here.
                popup.insertAction(action, replacement);
                popup.removeAction(action);
                delete action;
                break;
            }
        }
    }
    // The actions are fetched afresh, so that the replacement made above is greyed out or not as
    // well.
    for (QAction* action : popup.actions()) {
        const unsigned command = ui::commandOf(action);
        if (command == kEnableCommand || command == kDisable || command == kDelete) {
            action->setEnabled(selected != nullptr);
        } else if (command == kEdit) {
            // A file that could not be loaded has nothing to edit; it can still be deleted.
            action->setEnabled(selected != nullptr && !selected->unreadable());
        }
    }
    // The setting is read at each opening, so the mark is right even if the value was changed
    // elsewhere. The action must be checkable first, or no mark shows.
    if (QAction* background = ui::findCommand(popup, kDefaultBackground)) {
        background->setCheckable(true);
        background->setChecked(defaultBackground(m_services.settings));
    }
}

// It has its own guard because callers run it after their change was already saved: a scheduler
// that does not start is then reported as that, and not as a task that could not be created,
// edited or deleted.
void ConsoleMainWindow::startSchedulerReporting() {
    ui::guarded(this, failure(kCantUpdateTasks), [&] { startScheduler(m_services.settings); });
}

void ConsoleMainWindow::newAlarm() {
    // Declared before everything else, so that folder changes stay held until the editor has
    // closed and the list has been updated.
    const TaskListControl::FolderChangesHeld held(*m_list);
    m_list->finishLoading();
    ui::guarded(this, failure(kCantCreateAlarm), [&] {
        taskdoc::TaskStore& tasks = m_services.tasks;
        // The suggested name is free at this moment, so a user who leaves it alone is not asked
        // about replacing anything. The editor saves through model.write, which createEditedTask
        // fills in before it calls the lambda below.
        TaskModel model{newAlarmDocument(tasks, m_services.settings, m_services.resources,
                                         platform::systemSoundsFolder()),
                        tasks.firstFreeName(m_services.resources.string(kAlarmNameFormat)),
                        taskdoc::TaskState::Enabled, true};
        createEditedTask(model, [&] { return m_services.editors.editAlarm(this, model).result(); });
    });
}

void ConsoleMainWindow::newTask() {
    const TaskListControl::FolderChangesHeld held(*m_list);
    m_list->finishLoading();
    ui::guarded(this, failure(kCantCreateTask), [&] {
        taskdoc::TaskStore& tasks = m_services.tasks;
        TaskModel model{taskdoc::TaskDocument::create(),
                        tasks.firstFreeName(m_services.resources.string(kTaskNameFormat)),
                        taskdoc::TaskState::Enabled, true};
        createEditedTask(model, [&] { return m_services.editors.editTask(this, model).result(); });
    });
}

// A name the editor changed may be one that other tasks have: the user agreed to replace them.
Replacing replacingOf(EditorFlags result) {
    // Without a changed name nobody was asked, so a suggested name that another program took in
    // the meantime does not count as agreed to.
    return result.has(EditorFlags::NameChanged) ? Replacing::SameNameTasks : Replacing::No;
}

// Each index is looked up just before its use, because every removal can shift the entries behind
// it. Names that have no entry are skipped.
void ConsoleMainWindow::removeEntries(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (const int index = m_list->findItemByName(name); index != -1) {
            m_list->removeItem(index);
        }
    }
}

// Runs the editor through edit and brings the list up to date with what it saved. The file is
// written by model.write while the editor is still running. That callback refers to local
// variables of this function, so it must not be called after edit has returned.
void ConsoleMainWindow::createEditedTask(TaskModel& model,
                                         const std::function<EditorFlags()>& edit) {
    taskdoc::TaskStore& tasks = m_services.tasks;
    std::vector<std::string> replaced;
    model.write = [&](const TaskModel& edited, EditorFlags result) {
        // The names are collected before create runs, since afterwards the replaced tasks may be
        // gone and the new one could be among the matches.
        replaced = tasks.sameNameTasks(edited.name);
        TaskChanges(tasks).create(edited.name, edited.state, edited.document, replacingOf(result));
    };
    // No flags means that the editor ended without a change, so the list stays as it is.
    if (edit().bits() == 0) {
        return;
    }
    auto item =
        makeItem(model.name, model.document, model.state == taskdoc::TaskState::Enabled, m_context);
    // One replaced task's entry takes the new one in its place, and the selection stays; other
    // replaced entries go, and a new entry is listed at its sorted place, selected.
    std::string inPlace;
    // With "a" and "A" replaced and "a" listed, "a" becomes inPlace and only "A" is left to be
    // removed. If the first name has no entry, it stays in the vector, does no harm in
    // removeEntries, and the new entry is inserted at its sorted place.
    if (!replaced.empty() && m_list->findItemByName(replaced.front()) != -1) {
        inPlace = replaced.front();
        replaced.erase(replaced.begin());
    }
    removeEntries(replaced);
    if (inPlace.empty()) {
        m_list->selectItem(m_list->insertSorted(std::move(item)));
    } else {
        // The index is searched again because removeEntries may have moved the entry.
        m_list->replaceItem(m_list->findItemByName(inPlace), std::move(item));
    }
    startSchedulerReporting();
}

// Edits the selected task and exchanges its entry for a new one. The file is looked up and read
// anew first, since it may have vanished or become unreadable after it was listed; both cases
// update the entry and open no editor.
void ConsoleMainWindow::editSelected() {
    // The entry is kept across the editor's event loop: the list must not follow the folder
    // meanwhile.
    const TaskListControl::FolderChangesHeld held(*m_list);
    m_list->finishLoading();
    const int index = m_list->selectedIndex();
    const TaskListItem* item = m_list->itemAt(index);
    if (!item) {
        return;
    }
    // There is no document to edit, so the reason goes to the status line again, with a beep to
    // show that the request was noticed.
    if (item->unreadable()) {
        showSelectionStatus();
        ui::beep();
        return;
    }
    taskdoc::TaskStore& tasks = m_services.tasks;
    // A copy, because the name is still needed after the entry that owns it has been destroyed.
    const std::string oldName = item->name();
    const auto file = tasks.taskFile(oldName, item->state());
    if (!file) {
        // Removed by others before the list followed.
        m_list->removeVanishedItem(index);
        return;
    }
    std::optional<taskdoc::TaskDocument> document;
    try {
        // The replacement is built inside the handler because loadFailureText is handed no
        // exception, only the resources. The old entry's state is read before replaceItem ends it;
        // item must not be used after that.
        document = taskdoc::TaskDocument::open(tasks.filePath(*file));
    } catch (...) {
        // Spoilt by others since it was listed: listed as it is now, with its reason.
        m_list->replaceItem(
            index, std::make_unique<UnreadableItem>(oldName, item->enabled(),
                                                    loadFailureText(m_services.resources)));
        showSelectionStatus();
        ui::beep();
        return;
    }
    const taskdoc::TaskState state = item->state();
    ui::guarded(this, failure(kCantUpdateTask), [&] {
        TaskModel model{std::move(*document), oldName, state};
        std::vector<std::string> replaced;
        model.write = [&](const TaskModel& edited, EditorFlags result) {
            // Clearing first lets the editor call write more than once, for instance after a
            // failed attempt, without names from the earlier try piling up.
            replaced.clear();
            if (edited.name != oldName) {
                replaced = tasks.sameNameTasks(edited.name);
                // The task's own old name may be among the matches for the new one. It is not a
                // task being replaced, so it is taken out.
                std::erase(replaced, oldName);
            }
            // The document is passed only when its fields changed; a mere rename or change of
            // state passes null.
            TaskChanges(tasks).update(
                oldName, edited.state, edited.name,
                result.has(EditorFlags::FieldsChanged) ? &edited.document : nullptr,
                replacingOf(result));
        };
        const EditorFlags result = item->edit(this, model, m_services.editors).result();
        if (result.bits() == 0) {
            return;
        }
        // The new entry is made while the old one still exists, since the old one determines its
        // kind. Only then are the old entries removed.
        auto newItem = item->makeSameKind(model.name, model.document,
                                          model.state == taskdoc::TaskState::Enabled, m_context);
        // The entry of every task that the renamed file replaced goes; the edited one is
        // replaced by its new version, in its sorted place.
        replaced.push_back(oldName);
        removeEntries(replaced);
        item = nullptr;  // destroyed with its entry
        m_list->selectItem(m_list->insertSorted(std::move(newItem)));
        startSchedulerReporting();
    });
    // An entry whose file went away while it was edited no longer matches the folder: the list
    // follows it once the editor has gone.
    if (m_list->findItemByName(oldName) != -1 && !tasks.taskFile(oldName, state)) {
        m_list->requestFolderSync();
    }
}

// The file is changed first and the entry only after that, so an error leaves the list showing the
// state the task still has.
void ConsoleMainWindow::setSelectedEnabled(bool enabled, Toggle source) {
    const TaskListControl::FolderChangesHeld held(*m_list);
    m_list->finishLoading();
    const int index = m_list->selectedIndex();
    TaskListItem* item = m_list->itemAt(index);
    if (!item) {
        if (source == Toggle::Menu) {
            ui::beep();
        }
        return;
    }
    ui::guarded(this, failure(enabled ? kCantEnableTask : kCantDisableTask), [&] {
        const auto state = enabled ? taskdoc::TaskState::Enabled : taskdoc::TaskState::Disabled;
        if (TaskChanges(m_services.tasks).setEnabled(item->name(), state) ==
            StateChange::NoSuchTask) {
            // Removed by others before the list followed.
            m_list->removeVanishedItem(index);
            return;
        }
        // itemStateChanged is told afterwards, so that the list sees the new state.
        item->setEnabled(enabled);
        m_list->itemStateChanged();
        startSchedulerReporting();
    });
}

void ConsoleMainWindow::toggleSelected() {
    const TaskListItem* item = m_list->itemAt(m_list->selectedIndex());
    if (item) {
        // Only the wanted state is passed on, not the entry: setSelectedEnabled looks the
        // selection up again after it has finished loading the list.
        setSelectedEnabled(!item->enabled(), Toggle::Key);
    }
}

void ConsoleMainWindow::deleteSelected() {
    const TaskListControl::FolderChangesHeld held(*m_list);
    m_list->finishLoading();
    const TaskListItem* item = m_list->itemAt(m_list->selectedIndex());
    if (!item) {
        return;
    }
    // Starts as false, so a question that could not be shown counts as a no. If its format cannot
    // be filled in, the question is asked without the task's name.
    bool confirmed = false;
    // A failure to ask is only a beep; the task stays.
    if (!ui::beepOnFailure([&] {
            const std::string& question = m_services.resources.string(kConfirmDelete);
            confirmed =
                ui::askYesNo(this, m_services.resources.string(kConfirm),
                             resources::formatMessage(question, {item->name()}).value_or(question));
        }) ||
        !confirmed) {
        return;
    }
    ui::guarded(this, failure(kCantDeleteAlarm), [&] {
        // A file that went away already is what the user wanted: its entry goes too.
        TaskChanges(m_services.tasks).remove(item->name());
        m_list->removeItem(m_list->selectedIndex());
        startSchedulerReporting();
    });
}

void ConsoleMainWindow::refresh() {
    // The old note is cleared before loading, so that a notice raised by the load itself is not
    // wiped out.
    m_status->setNote({});
    m_list->loadTaskList();
}

void ConsoleMainWindow::showSelectionStatus() {
    const TaskListItem* selected = m_list->itemAt(m_list->selectedIndex());
    // A selection that loaded properly, or none at all, also clears a note left by an earlier
    // entry.
    if (!selected || !selected->unreadable()) {
        m_status->setNote({});
        return;
    }
    const std::string& format = m_services.resources.string(kUnreadableTaskReason);
    m_status->setNote(ui::toQString(
        resources::formatMessage(format, {selected->loadFailure()}).value_or(format)));
}

ListAppearance ConsoleMainWindow::listAppearance() const {
    if (defaultBackground(m_services.settings)) {
        return ListAppearance::system(m_list->palette(), m_services.theme.themeFont(*this));
    }
    return ListAppearance::themed(m_services.theme, m_list->palette(), width());
}

// The new value is derived from the old one inside update: 1 becomes 0, while 0, a missing value
// or one that is not a number becomes 1.
void ConsoleMainWindow::toggleDefaultBackground() {
    try {
        m_services.settings.update(settings::Hive::LocalMachine, settings::kBravikKey,
                                   settings::kDefaultBackground,
                                   [](const std::optional<settings::Value>& old) {
                                       const bool on = old && old->asDword().value_or(0) != 0;
                                       return settings::Value::dword(on ? 0 : 1);
                                   });
    } catch (...) {
        // A setting that cannot be written leaves the look as it was.
    }
    // The look is taken from the setting as it is stored now, so after a failed write the list
    // goes on showing the old one.
    m_list->setAppearance(listAppearance());
    update();
}

// Throws away every item, the placeholder included, and adds one for each satellite language. It
// runs each time the submenu is about to show, so the command numbers are valid only until the
// next opening.
void ConsoleMainWindow::rebuildLanguageMenu() {
    if (!m_languageMenu) {
        return;
    }
    m_languageMenuBuilt = true;
    for (QAction* action : m_languageMenu->actions()) {
        m_languageMenu->removeAction(action);
        delete action;
    }
    const locale::LangId current = m_services.resources.languageId();
    unsigned command = kFirstLanguageCommand;
    for (const locale::LangId id : satelliteLanguages(m_services.resources)) {
        const std::string name = locale::nativeLanguageName(id);
        // A language without a name is skipped before the counter moves, so the numbers have no
        // holes: with three languages of which the second is nameless, the items get the first and
        // the second number. Once the range is used up, further languages are left out.
        if (name.empty() || command > kLastLanguageCommand) {
            continue;
        }
        QAction* action = ui::makeCommandAction(name, command++, m_languageMenu);
        action->setCheckable(true);
        action->setChecked(id == current);
        // The action's data holds its command number: the id goes beside it.
        action->setProperty(kLanguageIdProperty, static_cast<unsigned>(id));
        m_languageMenu->addAction(action);
    }
}

void ConsoleMainWindow::chooseLanguage(unsigned command) {
    // Before the first rebuild the items carry no language id. The flag is set only when the
    // submenu exists, so this test also guards the dereference below.
    if (!m_languageMenuBuilt) {
        return;
    }
    const QAction* action = ui::findCommand(*m_languageMenu, command);
    if (!action) {
        return;
    }
    // An item without the property gives 0, which the test below treats as no language to change
    // to.
    const auto id =
        static_cast<locale::LangId>(action->property(kLanguageIdProperty).toUInt() & 0xFFFF);
    try {
        m_services.settings.write(settings::Hive::LocalMachine, settings::kBravikKey,
                                  settings::kLanguageId, settings::Value::dword(id));
    } catch (...) {
        // The choice is lost; the console goes on in its language.
    }
    // Picking the current language still stores it, but there is nothing to restart for.
    if (id == 0 || id == m_services.resources.languageId()) {
        return;
    }
    bool restart = false;
    ui::beepOnFailure([&] {
        restart = ui::askYesNo(this, m_services.resources.string(kLanguageChanged),
                               m_services.resources.string(kRestartQuestion));
    });
    if (restart) {
        // The exit action is set before the close is requested. The close is queued because this
        // runs inside the menu's own signal, which should return before the window goes away.
        setExitAction(restartConsole);
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void ConsoleMainWindow::showAbout() {
    ui::beepOnFailure([&] {
        AboutBox box(this, m_services.resources);
        box.exec();
    });
}

void ConsoleMainWindow::openHelp() {
    try {
        const std::string path =
            helpPagePath(m_services.resources.modulePath(), m_services.resources.languageId());
        // Opened through an intermediate process, so that the opener, which ends soon, is not
        // left behind as the console's finished child until the console exits.
        const std::string opener = platform::findInPath("xdg-open");
        // Either string can be empty, the first when the module path is too short and the second
        // when no opener is found; the command then does nothing.
        if (!path.empty() && !opener.empty()) {
            const std::string arguments[] = {path};
            platform::startExecutable(opener, arguments);
        }
    } catch (...) {
        // A missing help page is not the console's to report.
    }
}

// The default alarm changes no task, so the scheduler is not started.
void ConsoleMainWindow::editDefaultAlarm() {
    // No entry of the list is touched, so this neither holds folder changes nor finishes loading
    // as the task actions do.
    ui::guarded(this, failure(kCantUpdateAlarm),
                [&] { m_services.editors.editAlarmTemplate(this); });
}

}  // namespace bravik::console
