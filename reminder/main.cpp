// main.cpp - reminder, the alarm program: shows an alarm's message, rings and vibrates, and
// snoozes or dismisses it.
#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/faults.h"
#include "common/resource_module.h"
#include "device/display_probe.h"
#include "platform/settings_store.h"
#include "platform/signal_channel.h"
#include "platform/user_folders.h"
#include "reminder/default_settings.h"
#include "reminder/reminder_options.h"
#include "reminder/reminder_run.h"
#include "resources/reminder_ids.h"
#include "resources/reminder_resources.h"
#include "ui/home_theme.h"
#include "ui/message_boxes.h"

namespace ids = bravik::resources::ids::reminder;
using namespace bravik;

namespace {

constexpr const char* kUsage = R"(Usage: reminder [-t TIME] [-ns] [TASK]

Shows an alarm: the message of the task document TASK, its sound and its vibration, with
Dismiss (F1) and Snooze (F2). The scheduler starts it with -t and the alarm's time and the path
of the alarm's task document; a snooze starts it again with the same arguments. Without a task
document the alarm rings the clock sound.

  -t TIME, -time TIME  the time shown in the window's title
  -ns                  no Snooze: any key dismisses the alarm
  -h, --help           show this text
  --version            show the version

Any other option prints this text to standard error and exits with status 2.

Environment: BRAVIK_DEVICE=simulated records what the alarm asks of the device in
$XDG_STATE_HOME/bravik/device.log instead of ringing.
)";

}  // namespace

int main(int argc, char** argv) {
    // The arguments as they came: a snooze starts the program again with exactly these, so Qt
    // must not take any of them for its own options.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    switch (reminder::infoRequestOf(arguments)) {
        case reminder::InfoRequest::Usage:
            std::fputs(kUsage, stdout);
            return 0;
        case reminder::InfoRequest::BadOption:
            std::fputs(kUsage, stderr);
            return 2;
        case reminder::InfoRequest::Version:
            std::puts("reminder (Bravik) " BRAVIK_VERSION);
            return 0;
        case reminder::InfoRequest::None:
            break;
    }
    // Logout, shutdown, Ctrl+C and a closed terminal end the alarm as Dismiss does. The signals
    // are blocked before Qt starts any thread, so that every thread keeps them blocked and they
    // reach the event loop alone; without the channel they end the process at once.
    std::optional<platform::SignalChannel> endingSignals;
    try {
        endingSignals.emplace(std::initializer_list<int>{
            platform::kTerminateSignal, platform::kInterruptSignal, platform::kHangUpSignal});
    } catch (const faults::IFaultBase&) {
    }
    // Qt ends the process when its window system refuses the connection, and the alarm would
    // not ring. Without a display it rings all the same, on the offscreen platform: the user
    // hears it, and a signal or the activity timeout ends it. A platform of the user's choice
    // stays as it is. The choice goes to Qt as its -platform option, not into the environment,
    // where the notification service that a snooze may start would pass it to later alarms.
    std::optional<std::string> displayFailure;
    std::string platformName;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        const device::ReachableDisplays displays = device::probeDisplays();
        if (!displays.failure.empty()) {
            platformName = "offscreen";
            displayFailure = displays.failure;
        } else {
            // A display that answered the probe but fails Qt (a missing plugin, a server that
            // went away since) ends up offscreen too.
            platformName = displays.x11 ? "xcb;offscreen" : "wayland;offscreen";
            displayFailure = "Qt cannot open it";
        }
    }
    char platformOption[] = "-platform";
    std::vector<char*> qtArgv = {argv[0]};
    if (!platformName.empty()) {
        qtArgv.push_back(platformOption);
        qtArgv.push_back(platformName.data());
    }
    int qtArgc = static_cast<int>(qtArgv.size());
    qtArgv.push_back(nullptr);
    QApplication application(qtArgc, qtArgv.data());
    if (displayFailure && QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr,
                     "reminder: the alarm window cannot be shown (%s); it rings all the "
                     "same\n",
                     displayFailure->c_str());
    }

    std::optional<platform::SettingsStore> store;
    const reminder::DefaultSettings defaults;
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
        try {
            store.emplace(platform::SettingsStore::openDefault());
        } catch (...) {
            // The alarm must ring all the same: with the defaults of a new store.
            const std::string error = faults::currentExceptionText(
                faults::TextRule::AnyFault, resources::loadString(ids::kUnexpectedError));
            std::fprintf(stderr, "reminder: the settings store cannot be opened: %s\n",
                         error.c_str());
        }
        const settings::Reader& settings =
            store ? static_cast<const settings::Reader&>(*store) : defaults;
        module->loadSatellite(resources::selectStartupLanguage(settings));
        ui::HomeTheme theme(settings);
        theme.loadTheme();
        reminder::runReminder(arguments, settings, theme,
                              endingSignals ? &*endingSignals : nullptr);
    } catch (...) {
        // An ending signal closes the box, as it ends the alarm.
        std::optional<QSocketNotifier> signalNotifier;
        if (endingSignals) {
            signalNotifier.emplace(endingSignals->fd(), QSocketNotifier::Read);
            QObject::connect(&*signalNotifier, &QSocketNotifier::activated, [&endingSignals] {
                if (!endingSignals->read().empty()) {
                    reminder::closeOpenBox();
                }
            });
        }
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
