// reminder_run.h - one run of the reminder program, from its arguments to the closed window.
#pragma once

#include <string>
#include <vector>

#include "common/settings.h"
#include "platform/signal_channel.h"
#include "ui/home_theme.h"

namespace bravik::reminder {

// Clears the pending snoozes of this alarm, opens the alarm window for the arguments on the
// device that the settings choose, and runs the event loop until the window is closed. The
// resource module must be installed and a QApplication must exist. A signal that arrives on
// endingSignals (may be null) dismisses the alarm: its sound and vibration stop, the backlight is
// released and the device volume comes back before the run returns; a message box shown at
// that moment closes too. Throws a fault when the window cannot be made (message 150). The
// window draws in the theme's colours.
void runReminder(const std::vector<std::string>& arguments, const settings::Reader& settings,
                 ui::HomeTheme& theme, platform::SignalChannel* endingSignals);

// Closes the message box that is open, if any, so that an ending signal is not held up by it.
void closeOpenBox();

}  // namespace bravik::reminder
