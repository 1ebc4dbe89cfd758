#pragma once

#include "tcolor.h"

#include <QRgb>

// The colour a TColor stands for on the screen and in a saved picture: a
// non-negative value by its low three bytes (red lowest), a negative one as
// the system colour of its low byte. The system colours are a fixed table of
// the program's own, so the window and a batch render agree on every desktop.
QRgb screenColor(TColor color);

// Index 5 of that table, the colour of a window's client area.
inline constexpr int kWindowSystemColor = 5;
