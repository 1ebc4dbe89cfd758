#pragma once

#include "keptpicture.h"
#include "rendertarget.h"

#include <functional>
#include <vector>

// A render without a window: the picture is a kept picture of its own,
// white until drawn. Whole columns are gathered a few at a time and written
// a row at a time.
class ImageRenderTarget : public RenderTarget {
public:
    // A null picture() when the memory for it could not be had.
    ImageRenderTarget(int width, int height);

    // Everything plotted so far is in it.
    const KeptPicture &picture();

    void plotColumn(int x, int top, std::span<const TColor> colors) override;
    void progress(int done, int total) override
    {
        if (listener_)
            listener_(done, total);
    }

    // Told how many of how many columns are done.
    using ProgressListener = std::function<void(int done, int total)>;
    void setProgressListener(ProgressListener listener) { listener_ = std::move(listener); }

private:
    void writeGathered();

    KeptPicture picture_;
    ProgressListener listener_;
    std::vector<TColor> gathered_;  // whole columns from gatheredLeft_ on
    int gatheredLeft_ = 0;
};
