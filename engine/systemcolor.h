#pragma once

#include "tcolor.h"

// The colour of a classic system colour index (0 ... 255), from a fixed
// table of the program's own, so that the window and a batch render agree
// on every desktop; black where the table has none.
TColor systemColor(unsigned index);

// The opaque colour a TColor stands for on the screen and in a saved
// picture, red in the lowest byte: a non-negative value as it is, a
// negative one as the system colour of its low byte. A count's colour
// wraps into the sign bit for large counts and colour numbers, so this is
// what a supersampled pixel averages.
inline TColor opaqueColor(TColor color)
{
    return color < 0 ? systemColor(static_cast<std::uint32_t>(color) & 0xFF) : color;
}

// Index 5 of that table, the colour of a window's client area.
inline constexpr int kWindowSystemColor = 5;
