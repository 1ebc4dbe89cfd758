#include "imagerendertarget.h"

#include <algorithm>

namespace {

// Columns written together: their pixels share the rows' cache lines and
// pages, and what is gathered stays in the cache until it is written.
constexpr int kGatheredColumns = 16;

} // namespace

ImageRenderTarget::ImageRenderTarget(int width, int height) : picture_(width, height)
{
    if (!picture_.isNull())
        gathered_.reserve(std::size_t(kGatheredColumns) * std::size_t(height));
}

const KeptPicture &ImageRenderTarget::picture()
{
    writeGathered();
    return picture_;
}

void ImageRenderTarget::plotColumn(int x, int top, std::span<const TColor> colors)
{
    const int height = picture_.height();
    const int gathered = int(gathered_.size()) / height;
    const bool whole = top == 0 && int(colors.size()) == height;
    if (!whole || (gathered > 0 && x != gatheredLeft_ + gathered)) {
        writeGathered();
        if (!whole) {
            picture_.plotColumn(x, top, colors);
            return;
        }
    }
    if (gathered_.empty())
        gatheredLeft_ = x;
    gathered_.insert(gathered_.end(), colors.begin(), colors.end());
    if (int(gathered_.size()) / height == kGatheredColumns)
        writeGathered();
}

void ImageRenderTarget::writeGathered()
{
    if (gathered_.empty())
        return;
    picture_.plotColumns(gatheredLeft_, gathered_);
    gathered_.clear();
}
