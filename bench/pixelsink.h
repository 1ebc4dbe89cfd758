#pragma once

#include "rendertarget.h"

#include <vector>

// Stores pixels and nothing else, so a render into it costs the engine alone.
class PixelSink : public RenderTarget {
public:
    explicit PixelSink(int size = 200) : size_(size), paint(std::size_t(size) * std::size_t(size)) {}

    void plotColumn(int x, int top, std::span<const TColor> colors) override
    {
        for (const TColor c : colors)
            paint[std::size_t(top++) * std::size_t(size_) + std::size_t(x)] = c;
    }
    void progress(int done, int) override { position = done; }

private:
    int size_;

public:
    std::vector<TColor> paint;
    int position = 0;
};
