#pragma once

#include "rendertarget.h"

#include <algorithm>
#include <vector>

// Stores pixels and nothing else, so a render into it costs the engine alone.
class PixelSink : public RenderTarget {
public:
    void plotColumn(int x, int top, std::span<const TColor> colors) override
    {
        for (const TColor c : colors)
            paint[std::size_t(top++) * 200 + std::size_t(x)] = c;
    }
    void progress(int done, int) override { position = done; }

    std::vector<TColor> paint = std::vector<TColor>(200 * 200);
    int position = 0;
};
