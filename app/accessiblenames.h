#pragma once

class TForm1;
struct RenderSwitches;
struct ViewParameters;

// Names and roles for assistive technology (AT-SPI on Linux): the window is
// a frame named by its caption, each edit box is named by the label in front
// of it, and the two pictures and the progress bar have names of their own.
void nameControlsForAssistiveTechnology(TForm1 &form);

// Tells a screen reader what the picture shows: the mode and view of the
// render that draws it. The kept picture changes only with the keep switch on.
void describePicture(TForm1 &form, const ViewParameters &params, const RenderSwitches &switches);
