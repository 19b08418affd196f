#pragma once
// Fonts and PDF writing need a GUI application object: one for the whole test program.

#include <QGuiApplication>

inline QGuiApplication& GdiTestApp() {
    static int argc = 1;
    static char name[] = "test_gdi";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}
