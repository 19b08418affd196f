#pragma once
// One QApplication for all widget tests of the executable.

#include "ModalWatchdog.h"

#include <QApplication>

inline QApplication& GuiTestApp() {
    static int argc = 1;
    static char name[] = "test_gui";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    WatchModalWindows();
    return *app;
}
