// main.cpp - bravikmc: the console's start-up, single-instance rule and main window.
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <string_view>

#include "common/faults.h"
#include "common/resource_module.h"
#include "console/console_main_window.h"
#include "console/program_editors.h"
#include "console/single_instance.h"
#include "platform/service_control.h"
#include "platform/settings_store.h"
#include "platform/user_folders.h"
#include "resources/bravikmc_ids.h"
#include "resources/bravikmc_resources.h"
#include "taskdoc/task_store.h"
#include "ui/home_theme.h"
#include "ui/message_boxes.h"
#include "ui/qt_translations.h"

namespace bravik::console {
namespace {

using namespace resources::ids::bravikmc;

constexpr const char* kUsage = R"(Usage: bravikmc

Opens the console: the list of the tasks and alarms of the tasks folder, with their editors. A
console that runs already is brought to the front instead. Qt's own options (-platform, ...) are
taken as well.

  -h, --help  show this text
  --version   show the version
)";

int run(resources::ResourceModule& module) {
    platform::SettingsStore settings = platform::SettingsStore::openDefault();
    // The language first, so that even a failure to create the tasks folder is reported in it.
    module.loadSatellite(resources::selectStartupLanguage(settings));
    ui::installQtTranslations(module.languageId());
    taskdoc::TaskStore tasks(settings);
    createTasksFolder(tasks, module);

    SingleInstance instance;
    if (instance.activateRunning()) {
        return 0;
    }
    const EditorContext editorContext{module, descriptionLocales(module), tasks, settings};
    ProgramEditors editors(editorContext);
    ui::HomeTheme theme(settings);
    theme.loadTheme();
    ConsoleMainWindow window({settings, tasks, module, editors, theme});
    instance.listen([&window] { window.activate(); });
    instance.releaseStartupLock();
    window.show();
    // The notification service must run for alarms to ring; the console is where a user starts
    // Bravik, so it makes sure of that once its window is up. Its failure says nothing useful.
    QTimer::singleShot(0, [] {
        try {
            platform::ensureServiceRunning();
        } catch (...) {
        }
    });
    QObject::connect(qApp, &QApplication::lastWindowClosed, &instance,
                     &SingleInstance::stopListening);
    QApplication::exec();
    instance.stopListening();
    if (window.exitAction()) {
        window.exitAction()();
    }
    return 0;
}

}  // namespace
}  // namespace bravik::console

int main(int argc, char** argv) {
    using namespace bravik;
    // Asking for the usage or the version opens no window and needs no display.
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--help" || first == "-h") {
        std::fputs(console::kUsage, stdout);
        return 0;
    }
    if (first == "--version") {
        std::puts("bravikmc (Bravik) " BRAVIK_VERSION);
        return 0;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName("bravikmc");
    std::optional<resources::ResourceModule> module;
    try {
        module.emplace(resources::bravikmcResources(), platform::modulePath(),
                       resources::SatelliteTag::LanguageIdHex);
        resources::ResourceModule::install(&*module);
        return console::run(*module);
    } catch (...) {
        // Every fault of start-up and of the window ends here; the exit code stays 0.
        try {
            const std::string text = faults::currentExceptionText(
                faults::TextRule::AnyFault,
                resources::loadString(resources::ids::bravikmc::kUnexpectedError));
            ui::showError(nullptr,
                          resources::loadString(resources::ids::bravikmc::kExecutionFailed), text);
        } catch (...) {
        }
    }
    return 0;
}
