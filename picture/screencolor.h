#pragma once

#include "systemcolor.h"
#include "tcolor.h"

#include <QRgb>

// The opaque colour a TColor stands for on the screen and in a saved
// picture (see opaqueColor). Inline: it runs for every pixel of a render.
inline QRgb screenColor(TColor color)
{
    const auto bits = static_cast<quint32>(opaqueColor(color));
    return qRgb(bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF);
}

// One pixel as a BMP file holds it: blue, green, red.
inline void putBmpPixel(uchar *pixel, TColor color)
{
    const QRgb rgb = screenColor(color);
    pixel[0] = uchar(qBlue(rgb));
    pixel[1] = uchar(qGreen(rgb));
    pixel[2] = uchar(qRed(rgb));
}
