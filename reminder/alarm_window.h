// alarm_window.h - the alarm window: the message on the home screen's colours with an alarm
// clock, Dismiss and Snooze, a key that silences the alarm and a countdown to the snooze.
#pragma once

#include <QImage>
#include <optional>
#include <string>

#include "common/settings.h"
#include "device/device.h"
#include "reminder/alarm_look.h"
#include "reminder/alerting.h"
#include "reminder/reminder_options.h"
#include "reminder/snooze.h"
#include "reminder/timers.h"
#include "reminder/volume_keeper.h"
#include "ui/home_theme.h"
#include "ui/phone_window.h"

namespace bravik::reminder {

inline constexpr std::chrono::milliseconds kCountdownPeriod{5000};
// The steps of the countdown: a silenced alarm snoozes 5 × 5 s after the key press.
inline constexpr int kCountdownSteps = 5;

// What the window works with; everything must outlive it.
struct AlarmServices {
    const settings::Reader& settings;
    device::Device& device;
    Timers& timers;
    const SnoozeService& snooze;
    // Where a bare clock-sound name is found (platform::systemSoundsFolder()).
    std::string soundsFolder;
    // The shipped alarm tone (platform::findShippedFile()), empty when there is none.
    std::string alarmTone;
    // The home-screen theme, read again when the system's look changes.
    ui::HomeTheme& theme;
};

// The states: alerting from the start; silenced after a key (the alerting stops, Snooze is
// hidden and Dismiss counts down "Dismiss - 5" to 1 in 5-second steps, then the alarm snoozes);
// quiet after the Activity Timeout (the window stays with both keys); closed by Dismiss (F1),
// Snooze (F2) or the end of the countdown. With the no-snooze flag there is no Snooze key and
// any key dismisses; F2 dismisses too, so such a run is never restarted.
//
// Closing stops the alerting and, when a snooze was asked for, registers the restart (a failure
// shows message 204). Releasing the window then releases the backlight, the player and last the
// volume, which goes back to what it was.
class AlarmWindow : public ui::PhoneWindow {
    Q_OBJECT

public:
    // Builds the window and starts the alerting. title is the window's text. A task document
    // that cannot be loaded shows message 201 and rings the clock sound; an alerting that cannot
    // start shows message 203. Throws faults::Fault with message 150 when the soft keys' menu is
    // missing from the resources.
    AlarmWindow(const AlarmServices& services, const QString& title,
                const CreationParameters& parameters);
    ~AlarmWindow() override;

    const QString& message() const { return m_message; }
    const AlarmColours& colours() const { return m_colours; }
    const QImage& picture() const { return m_picture; }
    int countdown() const { return m_countdown; }
    bool snoozeRequested() const { return m_snoozeRequested; }
    const Alerting& alerting() const { return m_alerting; }

    // The left soft key and F1: ends the alarm.
    void dismiss();
    // The right soft key and F2: ends the alarm with a snooze (a dismiss with no-snooze).
    void snooze();
    // Any other key: stops the alerting and starts the countdown (a dismiss with no-snooze).
    void silenceAlarm();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class View;

    void loadLook();
    void onTimer(TimerId id);
    void countdownStep();
    void updateDismissLabel();
    void hideSnoozeKey();
    // Closes the window after the event being handled, as a posted close message does.
    void closeLater();
    void finish();

    const AlarmServices& m_services;
    bool m_noSnooze;
    QString m_dismissText;
    QString m_snoozeText;
    // Declared before the alerting, which uses it: the volume is restored last.
    VolumeKeeper m_volume;
    Alerting m_alerting;
    QString m_message;
    AlarmColours m_colours;
    QImage m_picture;
    bool m_snoozeRequested = false;
    bool m_finished = false;
    int m_countdown = 0;
};

}  // namespace bravik::reminder
