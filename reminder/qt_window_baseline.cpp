// qt_window_baseline.cpp - the least a Qt Widgets program does to show a window: the baseline
// that bench/reminder_start.sh sets the reminder's start beside.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(240, 320);
    window.show();
    // Exit once the window has been shown and painted.
    QTimer::singleShot(0, &application, &QApplication::quit);
    return QApplication::exec();
}
