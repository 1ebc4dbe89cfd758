#pragma once

class QWidget;
class TForm1;

// For measuring start-up and memory from outside the process: with
// DEDAREZAVA_EXIT_WHEN=shown the process ends as soon as the window has
// first been painted on the screen; with =drawn it first runs one detailed
// render with the keep switch on. Unset, it does nothing.
void armStartupProbe(TForm1 &form);

// The same for any window, without the render; for a program to compare with.
void exitWhenShown(QWidget &window);
