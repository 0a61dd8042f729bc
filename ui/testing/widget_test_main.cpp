// widget_test_main.cpp - the main of widget tests: one QApplication on the offscreen platform
// unless QT_QPA_PLATFORM names another, then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    // The tests need no screen, and a developer's display must not take their key presses: only
    // a platform asked for by name is used, as the tests that check sizes on an X server ask for
    // xcb under xvfb-run.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
