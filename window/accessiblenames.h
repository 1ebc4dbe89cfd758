#pragma once

#include <QAccessible>

#include <array>
#include <utility>

class QFrame;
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
    // The panels that group the controls.
    QFrame *viewPanel;      // the view, its commands and Draw
    QFrame *settingsPanel;  // saving, the switches, the mode and the colour
    QFrame *limitPanel;     // the iteration limit
};

// The role a screen reader gives the widget, where Qt's own would mislead:
// set where the widget is built.
void setAccessibleRole(QWidget &widget, QAccessible::Role role);

// Names and roles for assistive technology (AT-SPI on Linux): the window is
// a frame named by its caption, each edit box is named by the label in front
// of it, the two pictures and the progress bar have names of their own, the
// panels are named groups and a frame drawn as a line is a separator.
void nameControlsForAssistiveTechnology(const AccessibleControls &controls);

// Tells a screen reader what the picture shows: the mode and view of the
// render that draws it. The kept picture changes only with the keep switch on.
void describePicture(QWidget &paintBox, QWidget &keptImage, const ViewParameters &params,
                     const RenderSwitches &switches, bool keep);
