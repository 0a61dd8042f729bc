// screenshots.cpp - renders the console's windows into PNG pictures, with a set of sample tasks in
// a throwaway home folder; offscreen unless QT_QPA_PLATFORM names another platform (xcb on a
// virtual X server, as scripts/screenshots.sh --xvfb runs it):
//   bravikmc-screenshots OUT_FOLDER
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "common/faults.h"
#include "common/locale.h"
#include "common/resource_module.h"
#include "console/about_box.h"
#include "console/console_main_window.h"
#include "console/editors/editor_screenshots.h"
#include "console/editors/schedule_editor.h"
#include "platform/data_folders.h"
#include "platform/settings_store.h"
#include "platform/user_folders.h"
#include "resources/bravikmc_ids.h"
#include "resources/bravikmc_resources.h"
#include "taskdoc/task_store.h"
#include "ui/home_theme.h"
#include "ui/menu_builder.h"
#include "ui/qt_translations.h"
#include "ui/theme_scheme.h"

namespace bravik::console {
namespace {

using resources::ids::bravikmc::kDelete;

// Editors are not shown here: every edit is cancelled.
class NoEditors final : public EditorLauncher {
public:
    EditorFlags editTask(QWidget*, TaskModel&) override { return {}; }
    EditorFlags editAlarm(QWidget*, TaskModel&) override { return {}; }
    bool editAlarmTemplate(QWidget*) override { return false; }
};

// The schedules go into the file as ready XML, without escaping, so the caller must pass
// well-formed elements. The file name carries the state: the samples use .task for an enabled
// entry and .task.disabled for a disabled one.
void writeTask(const std::string& folder, const std::string& file, const std::string& schedules,
               bool alarm) {
    std::ofstream out(folder + "/" + file, std::ios::binary);
    out << "<?xml version=\"1.0\"?>\n<task appname=\"/usr/bin/backup\"><schedules>" << schedules
        << "</schedules>";
    if (alarm) {
        out << "<reminder><message>Wake up</message></reminder>";
    }
    out << "</task>\n";
}

// The samples mix enabled and disabled entries, with and without a reminder, and one name long
// enough to wrap. run() later selects Leap day, Backup, Report and the long name by their text, so
// renaming one here means changing it there too.
void writeSamples(const std::string& folder) {
    writeTask(folder, "Morning alarm.task",
              "<schedule minutes=\"30\" hours=\"6\" daysOfWeek=\"1-5\"/>"
              "<schedule minutes=\"0\" hours=\"9\" daysOfWeek=\"0,6\"/>",
              true);
    writeTask(folder, "Backup.task", "<schedule minutes=\"0\" hours=\"2\"/>", false);
    writeTask(folder, "Check mail.task", "<schedule minutes=\"0,30\" hours=\"9-17\"/>", false);
    writeTask(folder, "Old reminder.task.disabled",
              "<schedule minutes=\"0\" hours=\"8\" days=\"15\" months=\"2,3\"/>", true);
    writeTask(folder, "Report.task.disabled", "<schedule minutes=\"15\" hours=\"8\" days=\"1\"/>",
              false);
    writeTask(folder, "Synchronise the photo library with the server in the basement.task",
              "<schedule minutes=\"0\" hours=\"23\" daysOfWeek=\"0\"/>", false);
    // A single date that the calendar lacks: listed as written, with the note that it never occurs.
    writeTask(folder, "Leap day.task",
              "<schedule minutes=\"0\" hours=\"8\" days=\"31\" months=\"2\" years=\"2027\"/>",
              true);
    writeTask(folder, "Year-end.task",
              "<schedule minutes=\"0\" hours=\"12\" days=\"31\" months=\"12\" years=\"2027\"/>",
              false);
}

bool save(QWidget& widget, const QString& path) {
    // grab() has the widget paint itself into a pixmap instead of copying the screen, which is why
    // it also works on the offscreen platform.
    const bool saved = widget.grab().save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", path.toLocal8Bit().constData());
    return saved;
}

// The window with the message box that action opens over it, as the user sees them both: a
// picture of the two windows' joint area. The box is answered with its escape button.
bool saveWithMessageBox(QWidget& window, const std::function<void()>& action, const QString& path) {
    // Stays false when no modal box turns up, so an action that asks nothing is reported as
    // FAILED.
    bool saved = false;
    // A modal box keeps action() from returning until it is answered, so the picture has to be
    // taken from inside the box's own event loop. The timer is queued before action() runs and
    // fires once that loop starts.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) {
            return;
        }
        // Taken as the user sees the box: mapped, and after the layout requests that follow its
        // show (which once made it as wide as the screen allows).
        static_cast<void>(QTest::qWaitForWindowExposed(box));
        QTest::qWait(100);
        // Both windows are drawn relative to the corner of their joint rectangle. If the window's
        // frame starts at x 0 and the box's at x -50, the area starts at -50, the window is drawn
        // at 50 and the box at 0. Black fills whatever neither of them covers.
        const QRect area = window.frameGeometry().united(box->frameGeometry());
        QPixmap picture(area.size());
        picture.fill(Qt::black);
        QPainter painter(&picture);
        painter.drawPixmap(window.frameGeometry().topLeft() - area.topLeft(), window.grab());
        painter.drawPixmap(box->frameGeometry().topLeft() - area.topLeft(), box->grab());
        painter.end();
        saved = picture.save(path, "PNG");
        // Closing the box ends its loop and lets action() return; left open, it would halt the
        // whole run. The key is sent whether or not the picture was saved.
        QTest::keyClick(box, Qt::Key_Escape);
    });
    action();
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", path.toLocal8Bit().constData());
    return saved;
}

bool saveWithMessageBox(ConsoleMainWindow& window, unsigned command, const QString& path) {
    return saveWithMessageBox(
        window, [&] { window.runCommand(command); }, path);
}

// Done on a Once alarm for 6:45 AM set in the evening: the question about its passed time.
bool savePastScheduleQuestion(ConsoleMainWindow& window, const resources::ResourceModule& module,
                              taskdoc::TaskStore& tasks, platform::SettingsStore& settings,
                              const QString& path) {
    // The last member gives the editor a fixed present, 7:48 PM on 15 December 2026. The schedule
    // below is for 6:45 AM of that day, about thirteen hours earlier, so the question does not
    // depend on the day the program runs.
    const EditorContext context{module, descriptionLocales(module), tasks, settings, [] {
                                    return taskdoc::toTimeValue({2026, 12, 15, 19, 48});
                                }};
    taskdoc::Schedule once;
    setTime(once, {6, 45});
    setDate(once, {2026, 12, 15});
    ScheduleEditor editor(&window, context, once);
    // The editor takes the main window's place and size, so its picture does not depend on where
    // the platform would put a new window.
    editor.setGeometry(window.geometry());
    editor.show();
    static_cast<void>(QTest::qWaitForWindowExposed(&editor));
    return saveWithMessageBox(
        editor, [&] { editor.runCommand(kDoneCommand); }, path);
}

// The Language item of another language than the window's, for the restart question; 0 when the
// program has no satellite.
unsigned otherLanguageCommand(ConsoleMainWindow& window, locale::LangId current) {
    // The menu is rebuilt first, so that its items are there to be read although nobody has opened
    // it.
    window.rebuildLanguageMenu();
    if (!window.languageMenu()) {
        return 0;
    }
    for (const QAction* action : window.languageMenu()->actions()) {
        // The first item with a different language id wins, whichever language it is.
        if (action->property("languageId").toUInt() != current) {
            return ui::commandOf(action);
        }
    }
    return 0;
}

// Names are given without their file ending: Report selects the entry from Report.task.disabled.
void selectEntry(ConsoleMainWindow& window, const std::string& name) {
    window.list().selectItem(window.list().findItemByName(name));
}

int run(const QString& out) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/bravikmc-screenshots-XXXXXX";
    if (!mkdtemp(pattern)) {
        return 1;
    }
    const std::string home = pattern;
    // These variables must be set before the settings store is opened, because they decide where
    // settings and tasks are kept. The XDG variables are cleared since a value inherited from the
    // user's session would take precedence over HOME and lead out of the throwaway folder.
    setenv("HOME", home.c_str(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
        unsetenv(name);
    }
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    setenv("LC_ALL", "en_US.UTF-8", 1);

    // One failed picture does not end the run; it only turns the exit status to 1 at the end.
    bool ok = true;
    {
        // The enclosing block ends the life of the store, the settings and the theme before their
        // home folder is deleted below.
        platform::SettingsStore settings = platform::SettingsStore::openDefault();
        taskdoc::TaskStore tasks(settings);
        std::filesystem::create_directories(platform::applicationDataFolder());
        tasks.ensureTasksFolder();
        writeSamples(tasks.tasksFolder());
        // The console's satellites lie next to this program, named after the console.
        const std::string console =
            std::filesystem::path(platform::modulePath()).parent_path() / "bravikmc";
        NoEditors editors;
        ui::HomeTheme theme(settings);
        theme.loadTheme();
        // Each language has its own module and window, and its suffix keeps the files apart:
        // main-window.png for English, main-window-de.png for German.
        for (const auto& [language, suffix] :
             {std::pair<locale::LangId, QString>{locale::kEnglishUnitedStates, ""},
              std::pair<locale::LangId, QString>{0x0407, "-de"}}) {
            resources::ResourceModule module(resources::bravikmcResources(), console,
                                             resources::SatelliteTag::LanguageIdHex);
            // install() hands back the module that was in place before. It is put back at the end
            // of the pass, because this module is destroyed there and must not stay installed.
            resources::ResourceModule* previous = resources::ResourceModule::install(&module);
            // A missing satellite is only printed and leaves the exit status alone; the pictures
            // are still taken.
            if (!module.loadSatellite(language)) {
                std::printf("no satellite for %u\n", language);
            }
            ConsoleMainWindow window({settings, tasks, module, editors, theme});
            window.show();
            static_cast<void>(QTest::qWaitForWindowExposed(&window));
            // The save stands to the left of && on purpose: with ok first, one failure would skip
            // every later picture.
            ok = save(window, out + "/main-window" + suffix + ".png") && ok;
            QTest::keyClick(&window.list(), Qt::Key_Down);
            QTest::keyClick(&window.list(), Qt::Key_Down);
            ok = save(window, out + "/main-window-selected" + suffix + ".png") && ok;
            // The menu is grabbed without being opened, so its items and its size have to be
            // brought up to date by hand.
            window.updateActionsMenu(window.actionsMenu());
            window.actionsMenu().adjustSize();
            ok = save(window.actionsMenu(), out + "/actions-menu" + suffix + ".png") && ok;
            ok = save(window.mainMenu(), out + "/main-menu" + suffix + ".png") && ok;
            selectEntry(window, "Leap day");
            ok = save(window, out + "/never-occurs" + suffix + ".png") && ok;
            {
                // A file that cannot be loaded: greyed, its reason in the status line.
                const std::string unreadable = tasks.tasksFolder() + "/Imported.task";
                // Hour 25 lies outside 0 to 23, which makes the file invalid. The stream is a
                // temporary, closed at the end of this statement, so the file is complete before
                // the list is refreshed.
                std::ofstream(unreadable, std::ios::binary)
                    << "<task appname=\"x\"><schedules><schedule hours=\"25\"/></schedules></task>";
                window.refresh();
                selectEntry(window, "Imported");
                // The status line's new height is laid out from the event loop.
                QApplication::processEvents();
                ok = save(window, out + "/unreadable-selected" + suffix + ".png") && ok;
                // Removed again so that the pictures that follow, and the next language's pass,
                // show just the samples.
                std::filesystem::remove(unreadable);
                window.refresh();
            }
            // The Delete question: its buttons in the language, the long name wrapped within the
            // window.
            ui::installQtTranslations(language);
            selectEntry(window, "Backup");
            // The box is dismissed with Escape and not confirmed: the next pass selects Backup
            // again and needs its file.
            ok = saveWithMessageBox(window, kDelete, out + "/message-box" + suffix + ".png") && ok;
            selectEntry(window, "Synchronise the photo library with the server in the basement");
            ok = saveWithMessageBox(window, kDelete,
                                    out + "/message-box-wrapped" + suffix + ".png") &&
                 ok;
            // The restart question of a language change, answered No.
            if (const unsigned command = otherLanguageCommand(window, language)) {
                ok = saveWithMessageBox(window, command,
                                        out + "/language-question" + suffix + ".png") &&
                     ok;
            } else {
                std::printf("FAILED no other language to choose\n");
                ok = false;
            }
            ok = savePastScheduleQuestion(window, module, tasks, settings,
                                          out + "/past-schedule" + suffix + ".png") &&
                 ok;
            {
                AboutBox about(&window, module);
                about.show();
                static_cast<void>(QTest::qWaitForWindowExposed(&about));
                ok = save(about, out + "/about" + suffix + ".png") && ok;
            }
            // The clock is left at its default here, unlike in savePastScheduleQuestion.
            const EditorContext context{module, descriptionLocales(module), tasks, settings};
            try {
                // Every editor in English; in German the alarm editor, whose texts are the
                // longest.
                const QStringList files =
                    language == locale::kEnglishUnitedStates
                        ? writeEditorScreenshots(&window, context, out)
                        : QStringList{writeAlarmEditorScreenshot(&window, context, out,
                                                                 "alarm-editor" + suffix)};
                // The editor functions write their pictures themselves and return the names, so
                // there is only something to print. A failure arrives as a fault, which is caught
                // below and does not stop the remaining pictures.
                for (const QString& file : files) {
                    std::printf("wrote %s\n", file.toLocal8Bit().constData());
                }
            } catch (const faults::IFaultBase& fault) {
                std::printf("FAILED %s\n", faults::faultText(fault).c_str());
                ok = false;
            }
            resources::ResourceModule::install(previous);
        }
        // The list in each shipped home-screen scheme.
        const std::optional<std::string> schemes = platform::findSchemesFolder();
        if (!schemes) {
            std::printf("FAILED no schemes folder\n");
            ok = false;
        }
        // No satellite is loaded for this pass, so the scheme pictures use the texts of the
        // program's own resources.
        resources::ResourceModule module(resources::bravikmcResources(), console,
                                         resources::SatelliteTag::LanguageIdHex);
        resources::ResourceModule* previous = resources::ResourceModule::install(&module);
        for (const char* name : {"light", "dark", "contrast"}) {
            // The failure is already recorded above. Leaving by break still reaches the line that
            // puts the previous module back.
            if (!schemes) {
                break;
            }
            const platform::ShippedScheme scheme = platform::shippedScheme(*schemes, name);
            for (const auto& [value, path] :
                 {std::pair{ui::kSchemeValue, scheme.home},
                  std::pair{ui::kColorSchemeValue, scheme.colors},
                  std::pair{ui::kBackgroundImageValue, scheme.picture}}) {
                // The scheme's paths go through the settings store, from which the theme is
                // loaded, so the order is write, loadTheme, then a new window. The store lies in
                // the throwaway home, so the user's own scheme is not touched.
                settings.write(settings::Hive::CurrentUser, ui::kHomeKey, value,
                               settings::Value::string(path));
            }
            theme.loadTheme();
            ConsoleMainWindow window({settings, tasks, module, editors, theme});
            window.show();
            static_cast<void>(QTest::qWaitForWindowExposed(&window));
            QTest::keyClick(&window.list(), Qt::Key_Down);
            QTest::keyClick(&window.list(), Qt::Key_Down);
            ok = save(window, out + "/list-" + name + ".png") && ok;
            // Report is a disabled task, so this second picture shows how the scheme draws a
            // disabled entry when it is selected.
            selectEntry(window, "Report");
            ok = save(window, out + "/list-" + name + "-disabled.png") && ok;
        }
        resources::ResourceModule::install(previous);
    }
    std::filesystem::remove_all(home);
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace bravik::console

int main(int argc, char** argv) {
    // The final 0 keeps a value that is already set, which is how a caller chooses xcb. It must
    // come before QApplication, whose constructor picks the platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bravikmc-screenshots OUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // Creates missing parent folders too; saving a picture would not create them.
    QDir().mkpath(out);
    return bravik::console::run(out);
}
