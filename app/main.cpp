#include "applicationtitle.h"
#include "commandline.h"
#include "displayopening.h"
#include "errorbox.h"
#include "fixedwindowstate.h"
#include "interfacelook.h"
#include "mainwindow.h"
#include "messages.h"
#include "messagetexts.h"
#include "render.h"
#if defined(DEDAREZAVA_STARTUP_PROBE)
#include "startupprobe.h"
#endif

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char *argv[])
{
    // DEDAREZAVA_KERNEL=avx2 (or sse2, plain) holds the renders to a slower
    // kernel, as on a CPU without the wider ones; never a faster one.
    RenderOptions renderOptions;
    renderOptions.kernel =
        cappedKernelVariant(renderOptions.kernel, std::getenv("DEDAREZAVA_KERNEL"));

    // Settled before any window system is touched: help, a batch render and
    // a refused argument need no display.
    const CommandLineResult commandLine = runCommandLine(argc, argv, renderOptions);
    if (commandLine.exitCode)
        return *commandLine.exitCode;

    // Without any display Qt would abort after lines of its own; say what
    // is missing, and what works without one. A platform chosen in
    // QT_QPA_PLATFORM (offscreen, vnc, ...) is left to Qt.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        printLine(stderr, messageLine(translated(Texts::kNoDisplay)));
        return 2;
    }

    // Qt sees none of the user's arguments: the picture to open was taken
    // above, and "-reverse" and the like were refused there.
    int qtArgc = std::min(argc, 1);
    DisplayOpening opening;
    QApplication app(qtArgc, argv);
    opening.opened();
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    // Lets a Wayland desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.dedarezava.Dedarezava"));
    try {
        applyInterfaceLook();
        loadJapaneseQtTexts(app);
        MainWindow window(nullptr, renderOptions);
        keepNormalState(window);
#if defined(DEDAREZAVA_STARTUP_PROBE)
        armStartupProbe(window, {window.findChild<QCheckBox *>(QStringLiteral("detailSwitch")),
                                 window.findChild<QCheckBox *>(QStringLiteral("keepSwitch")),
                                 window.findChild<QPushButton *>(QStringLiteral("drawButton"))});
#endif
        window.show();
        // Read by the window, once it is up: what is wrong with the file
        // shows in its error box.
        if (commandLine.viewFile)
            window.openViewLater(*commandLine.viewFile);
        app.exec();
    } catch (const std::exception &error) {
        showErrorBox(nullptr, QString::fromUtf8(error.what()));
    }
    return 0;
}
