#pragma once

#include <array>
#include <utility>

class QLabel;
class QLineEdit;
class QWidget;
struct RenderSwitches;
struct ViewParameters;

// What assistive technology needs of the window's controls.
struct AccessibleControls {
    // Each edit box with the label in front of it.
    std::array<std::pair<QLabel *, QLineEdit *>, 5> labelledEdits;
    QWidget *paintBox;
    QWidget *keptImage;
    QWidget *progressBar;
};

// Names and roles for assistive technology (AT-SPI on Linux): the window is
// a frame named by its caption, each edit box is named by the label in front
// of it, and the two pictures and the progress bar have names of their own.
void nameControlsForAssistiveTechnology(const AccessibleControls &controls);

// Tells a screen reader what the picture shows: the mode and view of the
// render that draws it. The kept picture changes only with the keep switch on.
void describePicture(QWidget &paintBox, QWidget &keptImage, const ViewParameters &params,
                     const RenderSwitches &switches);
