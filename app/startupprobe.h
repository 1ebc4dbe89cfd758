#pragma once

class QCheckBox;
class QPushButton;
class QWidget;

// What the probe works to draw: the detail and keep switches and Draw.
struct StartupProbeControls {
    QCheckBox *detailSwitch;
    QCheckBox *keepSwitch;
    QPushButton *drawButton;
};

// For measuring start-up and memory from outside the process: with
// DEDAREZAVA_EXIT_WHEN=shown the process ends as soon as the window has
// first been painted on the screen; with =drawn it first runs one detailed
// render with the keep switch on. Unset, it does nothing.
void armStartupProbe(QWidget &window, const StartupProbeControls &controls);

// The same for any window, without the render; for a program to compare with.
void exitWhenShown(QWidget &window);
