#pragma once

#include <optional>
#include <string_view>

// Which map a render draws; read from the mode buttons at the click.
enum class RenderMode { Mandelbrot, Julia, Exponential };
// Every mode, in the order of the buttons and of the command line's list.
inline constexpr RenderMode kRenderModes[] = {RenderMode::Mandelbrot, RenderMode::Julia,
                                              RenderMode::Exponential};

// The loop that counts a sample's steps, and what a grid point is to it.
enum class EscapeLoop {
    // z -> z^2 + c from z = 0, c the grid point around (x, y).
    QuadraticConstant,
    // z -> z^2 + c from z the grid point around 0, c = (x, y).
    QuadraticStart,
    // The exponential map, c the grid point around (x, y).
    Exponential,
};

// With y = 0 the picture's lower half is the upper one's mirror image, and
// only the upper half need be computed.
enum class MirrorRule {
    // Only a coarse render stops at the middle row; a detailed one computes
    // every row and draws the mirror over them.
    CoarseOnly,
    // Every render stops at the middle row.
    Always,
};

// What sets one mode apart from the others: one row each.
struct ModeDescriptor {
    RenderMode mode;
    const char *name;  // on the command line
    double x, y, w;    // the default view
    EscapeLoop loop;
    MirrorRule mirror;
    // A step's cost in steps of the vector kernels; it decides when a render
    // is worth more than one thread.
    double stepCost;
};

ModeDescriptor modeDescriptor(RenderMode mode);
// Whether the view's (x, y) is the map's constant, and the grid, around 0,
// the orbits' starts.
bool viewIsConstant(EscapeLoop loop);
// The mode of that command-line name, if any.
std::optional<RenderMode> renderModeNamed(std::string_view name);
