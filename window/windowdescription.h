#pragma once

#include "rendermode.h"

#include <span>

// The main window's controls as data: the one place their names, places,
// captions and tab order are written down.
enum class ControlClass { Image, PaintBox, ProgressBar, Panel, Label, Edit, Button,
                          CheckBox, RadioButton, Bevel };

struct ControlSpec {
    const char *name;          // the control's object name, by its role
    const char *designerName;  // the same control in the form designer's layout
    ControlClass kind;
    const char *parent;  // "mainWindow" or a panel
    int left, top, width, height;
    const char *text;    // caption or initial text, UTF-8; nullptr when none
    int tabOrder;        // among the parent's controls; -1 when it has none
    bool tabStop;
};

inline constexpr const char *kMainWindowCaption = "Dedarezava ver. 1.00a  by Dirararev";
inline constexpr int kMainWindowWidth = 425;
inline constexpr int kMainWindowHeight = 281;
inline constexpr int kMainWindowLeft = 195;
inline constexpr int kMainWindowTop = 104;

std::span<const ControlSpec> mainWindowControls();

// The radio button that selects the mode, by its object name. Its caption is
// also what a screen reader calls the mode.
const char *modeButtonName(RenderMode mode);
const char *modeCaption(RenderMode mode);
