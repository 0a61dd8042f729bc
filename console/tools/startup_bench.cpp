// startup_bench.cpp - the console's start-up as its main does it, up to the first painted list,
// for bench/console_startup.sh: prints the wall-clock time of that paint in nanoseconds since the
// epoch, and the number of entries that a selection change then repaints.
#include <time.h>

#include <QApplication>
#include <QTest>
#include <cstdio>

#include "common/resource_module.h"
#include "console/console_main_window.h"
#include "console/program_editors.h"
#include "platform/settings_store.h"
#include "platform/user_folders.h"
#include "resources/bravikmc_resources.h"
#include "taskdoc/task_store.h"
#include "ui/home_theme.h"
#include "ui/qt_translations.h"

// Builds the console's main window from the real settings and tasks, shows it and notes the moment
// of the list's first paint. Two Down keys then move the selection, and only the second is
// measured. The line printed holds the paint time, the entries repainted and the length of the
// list. Objects are made in order of need: the installed module before anything that takes texts
// from it, the window last.
int main(int argc, char** argv) {
    using namespace bravik;
    QApplication application(argc, argv);
    resources::ResourceModule module(resources::bravikmcResources(), platform::modulePath(),
                                     resources::SatelliteTag::LanguageIdHex);
    resources::ResourceModule::install(&module);
    platform::SettingsStore settings = platform::SettingsStore::openDefault();
    module.loadSatellite(resources::selectStartupLanguage(settings));
    ui::installQtTranslations(module.languageId());
    taskdoc::TaskStore tasks(settings);
    console::createTasksFolder(tasks, module);
    const console::EditorContext editorContext{module, console::descriptionLocales(module), tasks,
                                               settings};
    console::ProgramEditors editors(editorContext);
    ui::HomeTheme theme(settings);
    theme.loadTheme();
    console::ConsoleMainWindow window({settings, tasks, module, editors, theme});
    long long paintedAt = 0;
    QObject::connect(&window.list(), &console::TaskListControl::painted, [&] {
        // Later paints send the signal too; just the first one counts.
        if (paintedAt == 0) {
            timespec now{};
            // Wall-clock time can be compared with a stamp that another process took before the
            // launch.
            clock_gettime(CLOCK_REALTIME, &now);
            paintedAt = static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
        }
    });
    window.show();
    // The wait runs the event loop, without which nothing would be painted. After ten seconds it
    // gives up, printing nothing.
    if (!QTest::qWaitFor([&] { return paintedAt != 0; }, 10000)) {
        return 1;
    }
    QTest::keyClick(&window.list(), Qt::Key_Down);
    QTest::qWait(50);
    // The first key press and its wait let the initial selection settle, so that the count covers
    // a plain move from one entry to the next.
    window.list().resetPaintedItemCount();
    QTest::keyClick(&window.list(), Qt::Key_Down);
    QTest::qWait(50);
    std::printf("%lld %d %d\n", paintedAt, window.list().paintedItemCount(), window.list().count());
    return 0;
}
