#pragma once

#include "tcolor.h"

#include <QRgb>

// The system colour of a classic index (0 ... 255), from a fixed table of
// the program's own, so the window and a batch render agree on every
// desktop; black where the table has none.
QRgb systemColor(unsigned index);

// The opaque colour a TColor stands for on the screen and in a saved
// picture: a non-negative value by its low three bytes (red lowest), a
// negative one as the system colour of its low byte. Inline: it runs for
// every pixel of a render.
inline QRgb screenColor(TColor color)
{
    const auto bits = static_cast<quint32>(color);
    if (color < 0)
        return systemColor(bits & 0xFF);
    return qRgb(bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF);
}

// Index 5 of that table, the colour of a window's client area.
inline constexpr int kWindowSystemColor = 5;
