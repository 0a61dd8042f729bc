// screenshots_main.cpp - reminder-screenshots <folder>: renders the alarm window's variants to
// PNG files in folder, offscreen, on a simulated device in a throwaway home.
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPixmap>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// One picture to render. The members with defaults come last, so that a row can leave them out.
// The pointers are borrowed: the texts behind them must live until main() has gone through the
// rows.
struct Variant {
    const char* file;
    // Handed to the window as it stands; it is not put together from a time text and a path as
    // prepareRun() does.
    const char* title;
    const char* message;  // nullptr: no task document
    bool noSnooze;
    bool silenced;
    // Chooses the resource module only. The row's own title and message have to be written in
    // German already.
    bool german = false;
    // Reaches the window only through the task document, so it has no effect in a row without a
    // message.
    const char* sound = nullptr;  // the alarm's sound; none when nullptr
    bool scrolledToEnd = false;   // End pressed, as a user reading to the last word
};

// Rows are filled by position: "false, true, true" after the message means snooze allowed,
// silenced, German. Each file name must be unique across both tables, since a later picture would
// overwrite the earlier one.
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

// About 2,000 characters, with marked first and last words.
std::string longText(const std::string& first, const std::string& sentence,
                     const std::string& last) {
    std::string text = first + " ";
    // Sizes are bytes, so the "ü" in the German sentence counts twice. The space added with each
    // sentence is not in the sum, which still keeps the result at 2000 or less. The English
    // sentence has 53 bytes: the text starts at 6, grows by 54 while it is below 1943, stops at
    // 1950 after 36 rounds and ends at 1954 with "LAST".
    while (text.size() + sentence.size() + last.size() < 2000) {
        text += sentence + " ";
    }
    return text + last;
}

// These two strings must stay above kMoreVariants, which takes their c_str(): objects of one
// source file are initialised in order of definition. Being constant and static, they keep those
// pointers valid throughout main().
const std::string kLongEnglish =
    longText("FIRST", "Take the blue folder, the keys and the train tickets.", "LAST");
const std::string kLongGerman =
    longText("ERSTES", "Die blaue Mappe, die Schlüssel und die Fahrkarten mitnehmen.", "LETZTES");

const Variant kMoreVariants[] = {
    {"reminder-2000-characters.png", "7:00 AM Trip", kLongEnglish.c_str(), false, false},
    {"reminder-2000-characters-de.png", "07:00 Reise", kLongGerman.c_str(), false, false, true},
    {"reminder-2000-characters-end.png", "7:00 AM Trip", kLongEnglish.c_str(), false, false, false,
     nullptr, true},
    {"reminder-2000-characters-end-de.png", "07:00 Reise", kLongGerman.c_str(), false, false, true,
     nullptr, true},
    {"reminder-right-to-left.png", "7:00 AM Hebrew",
     "\u05DC\u05E7\u05D5\u05DD \u05DC\u05E2\u05D1\u05D5\u05D3\u05D4! "
     "\u05D4\u05E8\u05DB\u05D1\u05EA \u05D9\u05D5\u05E6\u05D0\u05EA "
     "\u05D1\u05E9\u05E2\u05D4 7:42. "
     "\u05DC\u05E7\u05D5\u05DD \u05DC\u05E2\u05D1\u05D5\u05D3\u05D4! "
     "\u05D4\u05E8\u05DB\u05D1\u05EA \u05D9\u05D5\u05E6\u05D0\u05EA "
     "\u05D1\u05E9\u05E2\u05D4 7:42. "
     "\u05DC\u05E7\u05D5\u05DD \u05DC\u05E2\u05D1\u05D5\u05D3\u05D4! "
     "\u05D4\u05E8\u05DB\u05D1\u05EA \u05D9\u05D5\u05E6\u05D0\u05EA "
     "\u05D1\u05E9\u05E2\u05D4 7:42.",
     false, false},
    {"reminder-right-to-left-de.png", "07:00 Arabisch",
     "\u0627\u0633\u062A\u064A\u0642\u0638! \u064A\u063A\u0627\u062F\u0631 "
     "\u0627\u0644\u0642\u0637\u0627\u0631 \u0641\u064A 7:42. "
     "\u0627\u0633\u062A\u064A\u0642\u0638! \u064A\u063A\u0627\u062F\u0631 "
     "\u0627\u0644\u0642\u0637\u0627\u0631 \u0641\u064A 7:42. "
     "\u0627\u0633\u062A\u064A\u0642\u0638! \u064A\u063A\u0627\u062F\u0631 "
     "\u0627\u0644\u0642\u0637\u0627\u0631 \u0641\u064A 7:42.",
     false, false, true},
    {"reminder-long-path.png", "7:00 AM Wake up", "Wake up!", false, false, false,
     "/home/user/Music/Alarm sounds/Collected/From the old phone/Backups/2019/"
     "a-very-long-file-name-for-a-bell-that-rings-in-the-morning.oga"},
    {"reminder-long-path-de.png", "07:00 Aufstehen", "Aufstehen!", false, false, true,
     "/home/user/Musik/Wecktöne/Gesammelt/Vom alten Telefon/Sicherungen/2019/"
     "ein-sehr-langer-dateiname-einer-glocke-die-morgens-laeutet.oga"},
};

// Writes the row's document, for example "reminder-message.png.task", and returns its path. The
// message must not be nullptr, which the caller checks. Texts go into the XML unescaped, so a
// message may hold no '<' or '&', and a sound no '<', '&' or double quote.
std::string writeTask(const std::string& folder, const Variant& variant) {
    const std::string path = folder + "/" + variant.file + ".task";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the window opens the file.
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<task appname=\"reminder\"><reminder"
                        << (variant.sound ? std::string(" sound=\"") + variant.sound + "\"" : "")
                        << "><message>" << variant.message << "</message></reminder></task>\n";
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: reminder-screenshots <folder>\n");
        // 2 stands for a wrong call; 1 for a failed setup or a picture that could not be written.
        return 2;
    }
    const std::string output = argv[1];
    // Offscreen unless a display (xvfb-run, a desktop) or a platform is given.
    if (!getenv("QT_QPA_PLATFORM") && !getenv("DISPLAY")) {
        // Must come before the QApplication is built, because Qt chooses its platform plugin
        // there.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // A throwaway device: nothing of the user's settings, journal or notifications is touched.
    char home[] = "/tmp/bravik-screenshots-XXXXXX";
    // mkdtemp writes the folder's real name over the X's, which is why home is a writable array
    // and not a pointer to a literal.
    if (!mkdtemp(home)) {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("HOME", home, 1);
    // By the XDG rules these take precedence over HOME and would lead back to the user's own
    // folders. They are cleared before the settings and the device are opened below.
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
        unsetenv(variable);
    }
    // Qt sees the program name only, not the folder argument. QApplication keeps a reference to
    // this count, so the variable must outlive it.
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
                                         [] { return std::chrono::system_clock::now(); });
    ui::HomeTheme theme(settings);
    theme.loadTheme();
    // A picture that cannot be saved is counted and the rest are still rendered; the count decides
    // the exit code at the end.
    int failures = 0;
    std::vector<Variant> variants(std::begin(kVariants), std::end(kVariants));
    variants.insert(variants.end(), std::begin(kMoreVariants), std::end(kMoreVariants));
    for (const Variant& variant : variants) {
        // Installed anew in each round and before the window is built, so that a German row does
        // not pass its language on to the next one.
        resources::ResourceModule::install(variant.german ? &german : &module.module());
        // Fresh timers for each window, so that none started for one variant can fire during the
        // next. They are declared before the window and so outlive it.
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
        // No exec() runs here, so pending events are handled by hand. This first pass lets the
        // shown window settle before the End key is sent to it; the second one handles what the
        // key set off.
        QApplication::processEvents();
        if (variant.scrolledToEnd) {
            QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
            // sendEvent delivers at once and does not take ownership, so an event on the stack
            // will do; postEvent would need one on the heap.
            QApplication::sendEvent(window.content(), &end);
        }
        QApplication::processEvents();
        const QString path = QDir(QString::fromStdString(output)).filePath(variant.file);
        // The image format follows from the ".png" ending of the file name.
        if (!window.grab().save(path)) {
            std::fprintf(stderr, "reminder-screenshots: cannot write %s\n", qPrintable(path));
            ++failures;
        }
        window.hide();
    }
    // The last row is German, and german is destroyed before module when main() returns. The base
    // module is put back while both still exist.
    resources::ResourceModule::install(&module.module());
    std::error_code ignored;
    // With an error code this overload reports a failure instead of throwing, so leftovers in the
    // temporary folder do not change the exit code.
    std::filesystem::remove_all(home, ignored);
    return failures == 0 ? 0 : 1;
}
