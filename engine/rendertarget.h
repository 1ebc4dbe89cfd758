#pragma once

#include "tcolor.h"

#include <cstdint>
#include <span>

// What a render hands out: the picture's pixels a column at a time, how far
// it has come, and when to show what it has. It knows nothing of the window
// that may be showing them.
class RenderTarget {
public:
    virtual ~RenderTarget() = default;

    // Pixels (x, top) ... (x, top + colors.size() - 1), all inside the
    // picture; the render drops the parts of edge blocks that fall off. Each
    // pixel of a column is handed over once, with its final colour.
    virtual void plotColumn(int x, int top, std::span<const TColor> colors) = 0;
    // done of total sample columns are computed; their pixels follow. Told
    // (0, total) before the first.
    virtual void progress(int done, int total) = 0;
    // A sample column is plotted, or the render stopped: show what there is.
    virtual void show() {}
};

// What a render by bands hands out: the picture's whole rows, a band at a
// time, from the top band down or from the bottom band up, so that none of
// it need be kept once written.
class BandTarget {
public:
    virtual ~BandTarget() = default;

    // Rows top ... top + rows - 1, each of the picture's width, one after
    // the other from the top, whichever way the bands go. Every row is
    // handed once; each band follows the one above it, or the one below.
    virtual void plotRows(int top, int rows, std::span<const TColor> colors) = 0;
    // done of total samples are computed, sub-samples each counted.
    // Told (0, total) before the first.
    virtual void progress(std::int64_t done, std::int64_t total) = 0;
};
