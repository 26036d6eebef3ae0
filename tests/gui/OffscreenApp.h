#pragma once

#include <QApplication>

// The one application object of a window test program, on the offscreen
// platform unless the environment chose another. Made on first use and never
// destroyed: windows of a test may outlive main's locals.
inline QApplication &OffscreenApp()
{
    static int argc = 1;
    static char name[] = "vantorel-window-tests";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}
