#pragma once

#include "rendertarget.h"

#include <vector>

// Stores pixels and nothing else, so a render into it costs the engine alone.
class PixelSink : public RenderTarget {
public:
    explicit PixelSink(int size = 200) : size_(size) {}

    void setPaintBoxPixel(int x, int y, TColor c) override { paint[y * size_ + x] = c; }
    void setKeptPixel(int x, int y, TColor c) override { kept[y * size_ + x] = c; }
    void setKeptPictureVisible(bool) override {}
    void setDrawEnabled(bool) override {}
    void setSaveEnabled(bool) override {}
    void setProgressMaximum(int) override {}
    void setProgressPosition(int p) override { position = p; }
    int progressPosition() const override { return position; }

private:
    int size_;

public:
    std::vector<TColor> paint = std::vector<TColor>(size_ * size_);
    std::vector<TColor> kept = std::vector<TColor>(size_ * size_);
    int position = 0;
};
