// screenshots_main.cpp - reminder-screenshots <folder>: renders the alarm window's variants to
// PNG files in folder, offscreen, on a simulated device in a throwaway home.
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/file_descriptor.h"
#include "common/resource_module.h"
#include "device/sim/simulated_device.h"
#include "platform/settings_store.h"
#include "platform/user_folders.h"
#include "reminder/alarm_window.h"
#include "reminder/qt_timers.h"
#include "reminder/snooze.h"
#include "resources/reminder_resources.h"
#include "ui/home_theme.h"
#include "ui/soft_key_bar.h"

using namespace bravik;

namespace {

struct Variant {
    const char* file;
    const char* title;
    const char* message;  // nullptr: no task document
    bool noSnooze;
    bool silenced;
    bool german = false;
    const char* sound = nullptr;  // the alarm's sound; none when nullptr
};

const Variant kVariants[] = {
    {"reminder-message.png", "7:00 AM Wake up", "Wake up! The train leaves at 7:42.", false, false},
    {"reminder-countdown.png", "7:00 AM Wake up", "Wake up! The train leaves at 7:42.", false,
     true},
    {"reminder-no-snooze.png", " test", "Test alarm", true, false},
    {"reminder-long-message.png", "12:30 PM Lunch",
     "Lunch with the team at the Italian place on the corner of Market Street and Fifth. "
     "Bring the printed quarterly figures, the signed contract for the new office, the spare "
     "keys for the van and the birthday card that everybody signed for Ana. Leave at twelve "
     "forty-five at the latest, because the table is booked for one o'clock sharp and they "
     "give it away after ten minutes.",
     false, false},
    {"reminder-no-document.png", "Reminder", nullptr, false, false},
    {"reminder-countdown-de.png", "07:00 Aufstehen", "Aufstehen! Der Zug fährt um 7:42.", false,
     true, true},
    {"reminder-sound-missing.png", "7:00 AM Wake up", "Wake up!", false, false, false,
     "/home/user/Music/bell.oga"},
    {"reminder-sound-missing-de.png", "07:00 Aufstehen", "Aufstehen!", false, false, true,
     "/home/user/Musik/glocke.oga"},
};

std::string writeTask(const std::string& folder, const Variant& variant) {
    const std::string path = folder + "/" + variant.file + ".task";
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<task appname=\"reminder\"><reminder"
                        << (variant.sound ? std::string(" sound=\"") + variant.sound + "\"" : "")
                        << "><message>" << variant.message << "</message></reminder></task>\n";
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: reminder-screenshots <folder>\n");
        return 2;
    }
    const std::string output = argv[1];
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A throwaway device: nothing of the user's settings, journal or notifications is touched.
    char home[] = "/tmp/bravik-screenshots-XXXXXX";
    if (!mkdtemp(home)) {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("HOME", home, 1);
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
        unsetenv(variable);
    }
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    std::filesystem::create_directories(output);

    resources::ScopedResourceModule module(resources::reminderResources());
    // The German satellite lies next to the programs, and so next to this one.
    resources::ResourceModule german(resources::reminderResources(),
                                     files::folderOf(platform::modulePath()) + "/reminder",
                                     resources::SatelliteTag::LanguageIdHex);
    if (!german.loadSatellite(0x0407)) {
        std::fprintf(stderr, "reminder-screenshots: no German satellite at %s\n",
                     german.satellitePath(0x0407).c_str());
        return 1;
    }
    const platform::SettingsStore settings = platform::SettingsStore::openDefault();
    // The clock sound of a window without a document would be looked for; none is wanted here.
    const device::SteadyClock clock;
    device::SimulatedDevice device(clock, device::SimulatedDevice::defaultFolder());
    const reminder::SnoozeService snooze(settings, {"/usr/bin/reminder", ""},
                                         platform::applicationDataFolder() + "/n.db",
                                         [] { return std::time(nullptr); });
    ui::HomeTheme theme(settings);
    theme.loadTheme();
    int failures = 0;
    for (const Variant& variant : kVariants) {
        resources::ResourceModule::install(variant.german ? &german : &module.module());
        reminder::QtTimers timers;
        const reminder::AlarmServices services{
            settings, device, timers, snooze, platform::systemSoundsFolder(), "", theme};
        reminder::CreationParameters parameters;
        parameters.noSnooze = variant.noSnooze;
        if (variant.message) {
            parameters.taskPath = writeTask(home, variant);
        }
        reminder::AlarmWindow window(services, QString::fromUtf8(variant.title), parameters);
        window.show();
        if (variant.silenced) {
            window.silenceAlarm();
        }
        QApplication::processEvents();
        const QString path = QDir(QString::fromStdString(output)).filePath(variant.file);
        if (!window.grab().save(path)) {
            std::fprintf(stderr, "reminder-screenshots: cannot write %s\n", qPrintable(path));
            ++failures;
        }
        window.hide();
    }
    resources::ResourceModule::install(&module.module());
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return failures == 0 ? 0 : 1;
}
