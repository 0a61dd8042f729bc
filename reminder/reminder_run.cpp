// reminder_run.cpp - the run of the reminder program.
#include "reminder/reminder_run.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <ctime>
#include <optional>

#include "common/resource_module.h"
#include "device/device.h"
#include "platform/command_line.h"
#include "platform/data_folders.h"
#include "platform/notification_client.h"
#include "platform/service_control.h"
#include "platform/user_folders.h"
#include "reminder/alarm_window.h"
#include "reminder/qt_timers.h"
#include "reminder/reminder_options.h"
#include "reminder/snooze.h"
#include "resources/reminder_ids.h"
#include "ui/text_conversion.h"

namespace bravik::reminder {

namespace ids = resources::ids::reminder;

// Hides one widget per call, the active modal one, and does nothing when there is none. The code
// that called exec() on the box resumes only after control is back in that nested event loop.
void closeOpenBox() {
    // Hiding a dialog ends the event loop of its exec().
    if (QWidget* box = QApplication::activeModalWidget()) {
        box->hide();
    }
}

void runReminder(const std::vector<std::string>& arguments, const settings::Reader& settings,
                 ui::HomeTheme& theme, platform::SignalChannel* endingSignals) {
    std::string program;
    try {
        program = platform::modulePath();
    } catch (const faults::IFaultBase&) {
        // Without its own path the run cannot find its snoozes, nor register one.
    }
    const SnoozeService snooze(
        settings, {program, platform::joinCommandLine(arguments)},
        platform::NotificationClient::defaultPath(),
        [] { return std::chrono::system_clock::now(); }, [] { platform::ensureServiceRunning(); });
    try {
        snooze.removePendingSnoozes();
    } catch (const faults::IFaultBase&) {
        // The alarm rings all the same; a snooze left behind rings it once more.
    }

    const RunStart start = prepareRun(arguments);
    // The fallback needs a wholly empty title. A path without a time text, such as "/x/test.task",
    // gives " test" with its leading space, and that is shown as it stands.
    const QString title = ui::toQString(
        start.title.empty() ? resources::loadString(ids::kReminderTitle) : start.title);
    const device::SteadyClock clock;
    const auto device = device::openDevice(device::selectDeviceKind(settings), clock);
    QtTimers timers;
    const AlarmServices services{settings,
                                 *device,
                                 timers,
                                 snooze,
                                 platform::systemSoundsFolder(),
                                 platform::findShippedFile(platform::kAlarmToneFile).value_or(""),
                                 theme};
    // Built after the device, timers and snooze service, so that it is destroyed before them when
    // the run ends. The notifier follows it for the same reason: its handler holds a reference to
    // this window.
    AlarmWindow window(services, title, start.parameters);
    std::optional<QSocketNotifier> signalNotifier;
    if (endingSignals) {
        signalNotifier.emplace(endingSignals->fd(), QSocketNotifier::Read);
        QObject::connect(&*signalNotifier, &QSocketNotifier::activated, [endingSignals, &window] {
            if (!endingSignals->read().empty()) {
                // Hiding only asks the box's event loop to end; the code waiting in its exec()
                // goes on once this handler has returned, so dismiss() has already run by then.
                closeOpenBox();
                window.dismiss();
            }
        });
    }
    window.show();
    // Qt handles the window, the timers and the signal notifier inside this call. Its exit code is
    // dropped, since the run reports failures by exceptions.
    QApplication::exec();
}

}  // namespace bravik::reminder
