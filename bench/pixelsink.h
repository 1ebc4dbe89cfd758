#pragma once

#include "rendertarget.h"

#include <vector>

// Stores pixels and nothing else, so a render into it costs the engine alone.
class PixelSink : public RenderTarget {
public:
    void setPaintBoxPixel(int x, int y, TColor c) override { paint[y * 200 + x] = c; }
    void setKeptPixel(int x, int y, TColor c) override { kept[y * 200 + x] = c; }
    void setKeptPictureVisible(bool) override {}
    void setDrawEnabled(bool) override {}
    void setSaveEnabled(bool) override {}
    void setProgressMaximum(int) override {}
    void setProgressPosition(int p) override { position = p; }
    int progressPosition() const override { return position; }

    std::vector<TColor> paint = std::vector<TColor>(200 * 200);
    std::vector<TColor> kept = std::vector<TColor>(200 * 200);
    int position = 0;
};
