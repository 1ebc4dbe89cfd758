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
