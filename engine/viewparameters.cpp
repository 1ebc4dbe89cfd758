#include "viewparameters.h"

#include "floatingpointerror.h"

#include <random>

void panLeft(ViewParameters &params)
{
    params.x = checkedResult(params.x - params.w);
}

void panRight(ViewParameters &params)
{
    params.x = checkedResult(params.x + params.w);
}

void panUp(ViewParameters &params)
{
    params.y = checkedResult(params.y + params.w * 0.5);
}

void panDown(ViewParameters &params)
{
    params.y = checkedResult(params.y - params.w * 0.5);
}

void zoomOut(ViewParameters &params)
{
    params.w = checkedResult(params.w + params.w);
}

void zoomIn(ViewParameters &params)
{
    params.w = params.w * 0.5;
}

void raiseLimit(ViewParameters &params)
{
    // Wraps rather than overflows after some hundred million clicks.
    params.iterationLimit =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(params.iterationLimit) + 20u);
}

void lowerLimit(ViewParameters &params)
{
    if (params.iterationLimit > 20)
        params.iterationLimit -= 20;
}

void resetView(ViewParameters &params, RenderMode mode)
{
    const ModeDescriptor row = modeDescriptor(mode);
    params.x = row.x;
    params.y = row.y;
    params.w = row.w;
    params.iterationLimit = 100;
}

void newColor(ViewParameters &params, std::int64_t seconds)
{
    // Seeded afresh every time: two clicks within a second agree.
    std::mt19937 generator(static_cast<std::mt19937::result_type>(seconds));
    std::uniform_int_distribution<std::int32_t> draw(0, INT32_MAX);
    params.colorNumber = draw(generator) % 300;
}

namespace {

// The point at (column, row) lies (column - 100) * w / 100 right of the
// centre (and rows go down): for it to stay when w becomes next, the centre
// moves by that distance's change.
void keepPointAt(ViewParameters &params, RenderMode mode, double column, double row,
                 double next)
{
    ViewParameters moved = params;
    moved.w = next;
    if (mode != RenderMode::Julia) {
        const double change = (params.w - next) / kPixelsPerW;
        moved.x = checkedResult(params.x + (column - kPictureCentre) * change);
        moved.y = checkedResult(params.y - (row - kPictureCentre) * change);
    }
    params = moved;
}

} // namespace

void zoomInAt(ViewParameters &params, RenderMode mode, double column, double row)
{
    ViewParameters zoomed = params;
    ::zoomIn(zoomed);
    keepPointAt(params, mode, column, row, zoomed.w);
}

void zoomOutAt(ViewParameters &params, RenderMode mode, double column, double row)
{
    ViewParameters zoomed = params;
    ::zoomOut(zoomed);
    keepPointAt(params, mode, column, row, zoomed.w);
}

void dragBy(ViewParameters &params, double right, double down)
{
    const double x = checkedResult(params.x - right * params.w / kPixelsPerW);
    const double y = checkedResult(params.y + down * params.w / kPixelsPerW);
    params.x = x;
    params.y = y;
}
