#pragma once

#include "kernelchoice.h"
#include "rendertarget.h"
#include "viewparameters.h"

#include <cstdint>

// The side of the window's picture in pixels, and of a render's unless it
// asks for another size.
inline constexpr int kDefaultPictureSize = 200;

// The window's switches, as they stood when Draw was clicked.
struct RenderSwitches {
    RenderMode mode = RenderMode::Mandelbrot;
    bool detailed = false;  // 201 x 201 single pixels instead of 101 x 101 blocks
    // The picture in pixels, each side even (a multiple of 4 for a coarse
    // render). The shorter side spans the view's 2w, so 200 x 200 is the
    // window's picture and a larger one shows the same view in more samples;
    // the longer side reaches further out at the same spacing, so that the
    // middle of a W x H picture is the H x H picture of the same view.
    int width = kDefaultPictureSize;
    int height = kDefaultPictureSize;
    // N x N samples a pixel, 1 ... 8, spread evenly across its square and
    // centred on its own sample, their mean taken in linear light: a render
    // by bands of a detailed picture only. 1 is the plain render.
    int supersample = 1;
};

// Whether a side of that many pixels can be rendered with these switches:
// its samples, which reach one past the picture and, finer where
// supersampled, a sub-sample further, are indexed with an int.
bool sideFitsTheSamples(std::int64_t side, const RenderSwitches &switches);

// What a render computed, for measuring it.
struct RenderSummary {
    std::int64_t samples = 0;
    std::int64_t escapeCountSum = 0;
};

// How the arithmetic runs; the picture and every call on the target are the
// same whatever is chosen here.
struct RenderOptions {
    KernelVariant kernel = bestKernelVariant();
    // Threads that compute columns, the calling thread included; with more
    // than 1, columns are computed ahead of the plotting. 0 picks one per
    // core, or 1 for a render too small to pay for starting threads.
    int threads = 0;
    // End a sample as soon as its orbit repeats exactly, which it then does
    // for ever: the same counts, errors and calls, far sooner at high limits.
    bool cycleDetection = true;
    // Where to add up what the render computed, from zero; none: nothing
    // is added up.
    RenderSummary *summary = nullptr;

    static int coreCount();
};

// One whole render of the picture onto the target, column by column. A
// floating-point error stops it at the failing sample, which is not plotted;
// what was plotted before it is shown, then the error propagates. A picture
// side that is not even and positive throws std::invalid_argument before
// anything is drawn: it is what a switch meant for another field leaves. So
// does a supersample other than 1: only a render by bands takes means.
void runRender(const ViewParameters &params, const RenderSwitches &switches, RenderTarget &target,
               const RenderOptions &options = {});

// Which band of a render by bands is handed first. Every band's rows still
// come from its top down.
enum class BandOrder {
    TopDown,
    // As a BMP file stores its rows, so that it can be written as it comes.
    BottomUp,
};

// The same picture, pixel for pixel, a band of rows at a time, for pictures
// far larger than the window's: only a band is ever held. Each band
// computes the samples its rows show, on every thread; where y = 0 mirrors
// the picture, the mirrored rows are computed again rather than kept. A
// supersampled band computes its N rows of sub-samples for each of its rows,
// every row of the picture, without the mirror.
//
// A floating-point error raises, after the bands handed before the failing
// one: for a plain render, the error runRender would, whatever the band
// met; for a supersampled one, the error of the first band in the order
// handed that meets one, its leftmost failing column's. A picture side that
// is not even and positive, a supersample outside 1 ... 8, one above 1 of a
// coarse picture, or one whose sub-samples are too many to number, throws
// std::invalid_argument before anything is handed. bandRows 0 picks some
// million samples a band.
void runBandRender(const ViewParameters &params, const RenderSwitches &switches,
                   BandTarget &target, const RenderOptions &options = {}, int bandRows = 0,
                   BandOrder order = BandOrder::TopDown);
