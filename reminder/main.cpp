// main.cpp - reminder, the alarm program: shows an alarm's message, rings and vibrates, and
// snoozes or dismisses it.
#include <QApplication>
#include <optional>
#include <string>
#include <vector>

#include "common/faults.h"
#include "common/resource_module.h"
#include "platform/settings_store.h"
#include "platform/user_folders.h"
#include "reminder/reminder_run.h"
#include "resources/reminder_ids.h"
#include "resources/reminder_resources.h"
#include "ui/home_theme.h"
#include "ui/message_boxes.h"

namespace ids = bravik::resources::ids::reminder;
using namespace bravik;

int main(int argc, char** argv) {
    // The arguments as they came: a snooze starts the program again with exactly these, so Qt
    // must not take any of them for its own options.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);

    std::optional<platform::SettingsStore> settings;
    std::optional<resources::ResourceModule> module;
    try {
        std::string modulePath;
        try {
            modulePath = platform::modulePath();
        } catch (const faults::IFaultBase&) {
            // No satellite then; the program's own strings remain.
        }
        module.emplace(resources::reminderResources(), modulePath,
                       resources::SatelliteTag::LanguageIdHex);
        resources::ResourceModule::install(&*module);
        settings.emplace(platform::SettingsStore::openDefault());
        module->loadSatellite(resources::selectStartupLanguage(*settings));
        ui::HomeTheme theme(*settings);
        theme.loadTheme();
        reminder::runReminder(arguments, *settings, theme);
    } catch (...) {
        try {
            ui::showError(
                nullptr, resources::loadString(ids::kExecutionFailed),
                faults::currentExceptionText(faults::TextRule::AnyFault,
                                             resources::loadString(ids::kUnexpectedError)));
        } catch (...) {
        }
    }
    return 0;
}
