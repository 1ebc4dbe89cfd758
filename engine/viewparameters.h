#pragma once

#include "rendermode.h"

#include <cstdint>

// The view shared by every command and render. In the Julia mode (x, y) is
// the map's constant and the view stays centred on the origin.
struct ViewParameters {
    double x = -0.5;
    double y = 0.0;
    double w = 1.8;  // half the side of the square view
    std::int32_t iterationLimit = 100;
    std::int32_t colorNumber = 1;
};

// The view commands. Each changes only the fields it is about; one whose
// result would overflow throws FloatingPointError and changes nothing.

// Sideways by w, half the view; in the Julia mode this moves the constant.
void panLeft(ViewParameters &params);
void panRight(ViewParameters &params);
// Up and down by w / 2, a quarter of the view.
void panUp(ViewParameters &params);
void panDown(ViewParameters &params);
// The centre stays; w doubles or halves. Halving never fails: it goes down
// through the denormals to 0, where doubling keeps it.
void zoomOut(ViewParameters &params);
void zoomIn(ViewParameters &params);
// The limit in steps of 20, down only while it is above 20.
void raiseLimit(ViewParameters &params);
void lowerLimit(ViewParameters &params);
// The Defaults command: centre and size of the mode, and the iteration limit.
// The colour number is left alone.
void resetView(ViewParameters &params, RenderMode mode);
// A colour number from 0 to 299, drawn from a generator seeded with the
// calendar time in whole seconds: the same second gives the same number.
void newColor(ViewParameters &params, std::int64_t seconds);

// The mouse on the window's square picture: a point is given in its pixels
// from the top-left corner, the view's centre at (100, 100), one pixel w / 100
// wide, with y growing upwards as rows grow downwards.
inline constexpr double kPictureCentre = 100.0;
inline constexpr double kPixelsPerW = 100.0;

// Zooms in (w halves) or out (w doubles) so that the point under the pixel
// stays under it. In the Julia mode the view stays centred on the origin and
// only w changes. Zooming out past the doubles throws as zoomOut does.
void zoomInAt(ViewParameters &params, RenderMode mode, double column, double row);
void zoomOutAt(ViewParameters &params, RenderMode mode, double column, double row);
// The picture moved with the pointer by (right, down) pixels: the centre
// moves the other way. In the Julia mode this moves the constant, as the
// pan commands do.
void dragBy(ViewParameters &params, double right, double down);
