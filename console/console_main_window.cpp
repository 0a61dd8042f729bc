// console_main_window.cpp - commands, shortcut keys and task actions of the console.
#include "console/console_main_window.h"

#include <QKeyEvent>
#include <QStyle>
#include <optional>

#include "common/faults.h"
#include "common/locale.h"
#include "common/message_format.h"
#include "console/core/companion_launch.h"
#include "console/editors/alarm_commit.h"
#include "platform/process_start.h"
#include "platform/settings_store.h"
#include "platform/user_folders.h"
#include "resources/bravikmc_ids.h"
#include "taskdoc/task_store.h"
#include "ui/guarded.h"
#include "ui/menu_builder.h"
#include "ui/message_boxes.h"
#include "ui/soft_key_bar.h"
#include "ui/text_conversion.h"

namespace bravik::console {

using namespace resources::ids::bravikmc;

namespace {

ui::FailureMessage failure(unsigned format) {
    return {format, kError, kUnexpectedError};
}

}  // namespace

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

void restartConsole() {
    platform::startExecutable(platform::modulePath(), {});
}

DescriptionLocales descriptionLocales(const resources::ResourceModule& module) {
    return {locale::localeOf(module.languageId()), locale::userDefaultLocale()};
}

ConsoleMainWindow::ConsoleMainWindow(const ConsoleServices& services)
    : m_services(services), m_context{services.resources, descriptionLocales(services.resources)} {
    setWindowTitle(ui::toQString(resources::loadString(kAppTitle)));
    m_popups = ui::buildMenuBar(services.resources, kMainMenu, this);
    if (m_popups.size() < 2) {
        throw faults::Fault(resources::loadString(kCannotCreateMainWindow));
    }
    const int smallIcon = style()->pixelMetric(QStyle::PM_SmallIconSize);
    m_list = new TaskListControl(services.tasks, m_context,
                                 loadItemIcons(services.resources, smallIcon));
    setContent(m_list);
    for (const auto& popup : m_popups) {
        connect(popup.get(), &QMenu::triggered, this,
                [this](QAction* action) { runCommand(ui::commandOf(action)); });
    }
    softKeys().setLeftMenu(m_popups[0]->title(), m_popups[0].get());
    softKeys().setRightMenu(m_popups[1]->title(), m_popups[1].get());
    connect(&softKeys(), &ui::SoftKeyBar::menuAboutToOpen, this,
            [this](QMenu* menu) { ui::beepOnFailure([&] { updateActionsMenu(*menu); }); });
    m_list->setShortcutHandler([this](QKeyEvent* event) { return handleShortcutKey(event); });
    m_list->setEditHandler([this] { editSelected(); });
    m_list->loadTaskList();
    m_list->setFocus();
}

ConsoleMainWindow::~ConsoleMainWindow() = default;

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
        default:
            // FIXME: Default Alarm, Default Background, the languages, Help and About come with
            // the console's settings and the About box.
            break;
    }
}

void ConsoleMainWindow::updateActionsMenu(QMenu& popup) {
    const TaskListItem* selected = m_list->itemAt(m_list->selectedIndex());
    if (selected) {
        const unsigned from = selected->enabled() ? kEnableCommand : kDisable;
        const unsigned to = selected->enabled() ? kDisable : kEnableCommand;
        const unsigned text = selected->enabled() ? kDisableItemText : kEnableItemText;
        for (QAction* action : popup.actions()) {
            if (ui::commandOf(action) == from) {
                QAction* replacement =
                    ui::makeCommandAction(resources::loadString(text), to, &popup);
                popup.insertAction(action, replacement);
                popup.removeAction(action);
                delete action;
                break;
            }
        }
    }
    for (QAction* action : popup.actions()) {
        const unsigned command = ui::commandOf(action);
        if (command == kEdit || command == kEnableCommand || command == kDisable ||
            command == kDelete) {
            action->setEnabled(selected != nullptr);
        }
    }
}

void ConsoleMainWindow::startSchedulerReporting() {
    ui::guarded(this, failure(kCantUpdateTasks), [&] { startScheduler(m_services.settings); });
}

void ConsoleMainWindow::newAlarm() {
    ui::guarded(this, failure(kCantCreateAlarm), [&] {
        taskdoc::TaskStore& tasks = m_services.tasks;
        TaskModel model{
            newAlarmDocument(tasks, m_services.settings, platform::systemSoundsFolder()),
            tasks.firstFreeName(resources::loadString(kAlarmNameFormat)),
            taskdoc::TaskState::Enabled};
        addEditedTask(model, m_services.editors.editAlarm(this, model).result());
    });
}

void ConsoleMainWindow::newTask() {
    ui::guarded(this, failure(kCantCreateTask), [&] {
        taskdoc::TaskStore& tasks = m_services.tasks;
        TaskModel model{taskdoc::TaskDocument::create(),
                        tasks.firstFreeName(resources::loadString(kTaskNameFormat)),
                        taskdoc::TaskState::Enabled};
        addEditedTask(model, m_services.editors.editTask(this, model).result());
    });
}

void ConsoleMainWindow::addEditedTask(TaskModel& model, EditorFlags result) {
    if (result.bits() == 0) {
        return;
    }
    taskdoc::TaskStore& tasks = m_services.tasks;
    int target = -1;
    if (result.has(EditorFlags::NameChanged)) {
        tasks.deleteTaskFiles(model.name);
        target = m_list->findItemByName(model.name);
    }
    model.document.save(tasks.taskFilePath(model.name, model.state));
    auto item =
        makeItem(model.name, model.document, model.state == taskdoc::TaskState::Enabled, m_context);
    if (target == -1) {
        m_list->selectItem(m_list->insertSorted(std::move(item)));
    } else {
        m_list->replaceItem(target, std::move(item));
    }
    startSchedulerReporting();
}

void ConsoleMainWindow::editSelected() {
    int index = m_list->selectedIndex();
    const TaskListItem* item = m_list->itemAt(index);
    if (!item) {
        return;
    }
    taskdoc::TaskStore& tasks = m_services.tasks;
    const std::string oldName = item->name();
    std::optional<taskdoc::TaskDocument> document;
    std::string path;
    try {
        path = tasks.taskFilePath(oldName, item->state());
        document = taskdoc::TaskDocument::open(path);
    } catch (...) {
        try {
            const std::string text = faults::currentExceptionText(
                faults::TextRule::AnyFault, resources::loadString(kUnexpectedError));
            ui::showError(
                nullptr, {},
                resources::formatMessage(resources::loadString(kCantLoadTask), {oldName, text})
                    .value_or(text));
        } catch (...) {
            ui::beep();
        }
        return;
    }
    ui::guarded(this, failure(kCantUpdateTask), [&] {
        TaskModel model{std::move(*document), oldName, item->state()};
        const EditorFlags result = item->edit(this, model, m_services.editors).result();
        if (result.bits() == 0) {
            return;
        }
        if (result.has(EditorFlags::FieldsChanged)) {
            model.document.save(path);
        }
        auto newItem = item->clone(model.name, model.document,
                                   model.state == taskdoc::TaskState::Enabled, m_context);
        bool insert = false;
        if (result.has(EditorFlags::NameChanged)) {
            tasks.deleteTaskFiles(model.name);
            m_list->removeItem(m_list->selectedIndex());
            item = nullptr;  // destroyed with its entry
            const int target = m_list->findItemByName(model.name);
            if (target == -1) {
                insert = true;
            } else {
                index = target;
            }
            const taskdoc::MoveResult moved = tasks.moveTaskFile(oldName, model.name, model.state);
            if (!moved) {
                const auto fault = faults::W32Fault::fromSystemError(moved.error);
                ui::showError(this, resources::loadString(kError),
                              resources::formatMessage(resources::loadString(kCantRenameTask),
                                                       {faults::faultText(fault)})
                                  .value_or(faults::faultText(fault)));
                // The list no longer matches the folder: it is read again once this returns.
                QMetaObject::invokeMethod(
                    this, [this] { runCommand(kRefresh); }, Qt::QueuedConnection);
                return;
            }
        }
        if (insert) {
            m_list->selectItem(m_list->insertSorted(std::move(newItem)));
        } else {
            m_list->replaceItem(index, std::move(newItem));
        }
        startSchedulerReporting();
    });
}

void ConsoleMainWindow::setSelectedEnabled(bool enabled, Toggle source) {
    TaskListItem* item = m_list->itemAt(m_list->selectedIndex());
    if (!item) {
        if (source == Toggle::Menu) {
            ui::beep();
        }
        return;
    }
    ui::guarded(this, failure(enabled ? kCantEnableTask : kCantDisableTask), [&] {
        m_services.tasks.setTaskFileEnabled(
            item->name(), enabled ? taskdoc::TaskState::Enabled : taskdoc::TaskState::Disabled);
        item->setEnabled(enabled);
        m_list->itemStateChanged();
        startSchedulerReporting();
    });
}

void ConsoleMainWindow::toggleSelected() {
    const TaskListItem* item = m_list->itemAt(m_list->selectedIndex());
    if (item) {
        setSelectedEnabled(!item->enabled(), Toggle::Key);
    }
}

void ConsoleMainWindow::deleteSelected() {
    const TaskListItem* item = m_list->itemAt(m_list->selectedIndex());
    if (!item) {
        return;
    }
    bool confirmed = false;
    // A failure to ask is only a beep; the task stays.
    if (!ui::beepOnFailure([&] {
            confirmed = ui::askYesNo(this, resources::loadString(kConfirm),
                                     resources::loadString(kConfirmDelete));
        }) ||
        !confirmed) {
        return;
    }
    ui::guarded(this, failure(kCantDeleteAlarm), [&] {
        m_services.tasks.deleteTaskFiles(item->name());
        m_list->removeItem(m_list->selectedIndex());
        startSchedulerReporting();
    });
}

void ConsoleMainWindow::refresh() {
    m_list->loadTaskList();
}

}  // namespace bravik::console
