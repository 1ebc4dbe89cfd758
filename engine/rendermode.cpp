#include "rendermode.h"

// The table of the modes. No default: a new mode is named here by the
// compiler. A step of the exponential map costs some hundred of the vector
// kernels'.
ModeDescriptor modeDescriptor(RenderMode mode)
{
    using L = EscapeLoop;
    using M = MirrorRule;
    switch (mode) {
    case RenderMode::Mandelbrot:
        return {mode, "mandelbrot", -0.5, 0.0, 1.8, L::QuadraticConstant, M::CoarseOnly, 1.0};
    case RenderMode::Julia:
        return {mode, "julia", -0.745, 0.113, 1.5, L::QuadraticStart, M::CoarseOnly, 1.0};
    case RenderMode::Exponential:
        return {mode, "exponential", 0.0, 0.0, 1.0, L::Exponential, M::Always, 100.0};
    }
    return {};
}

bool viewIsConstant(EscapeLoop loop)
{
    switch (loop) {
    case EscapeLoop::QuadraticStart:
        return true;
    case EscapeLoop::QuadraticConstant:
    case EscapeLoop::Exponential:
        return false;
    }
    return false;
}

std::optional<RenderMode> renderModeNamed(std::string_view name)
{
    for (RenderMode mode : kRenderModes)
        if (name == modeDescriptor(mode).name)
            return mode;
    return std::nullopt;
}
