// A bare Qt window with the main window's controls, made by the same builder,
// in the same look, and nothing else: no handlers, no engine, no keyboard,
// icon, names for screen readers or dialogs. What a Qt program of this shape
// costs to start and to hold, to compare with.
// DEDAREZAVA_EXIT_WHEN=shown ends it once its window is on the screen.
#include "interfacelook.h"
#include "startupprobe.h"
#include "windowbuilder.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    applyInterfaceLook();
    QWidget window;
    buildMainWindow(window);
    if (qgetenv("DEDAREZAVA_EXIT_WHEN") == "shown")
        exitWhenShown(window);
    window.show();
    return app.exec();
}
