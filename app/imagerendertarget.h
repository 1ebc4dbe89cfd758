#pragma once

#include "rendertarget.h"

#include <QImage>

#include <functional>

// A render without a window: the kept picture is a square image of its own,
// white until drawn, and the window's other parts are not there.
class ImageRenderTarget : public RenderTarget {
public:
    // A null picture() when the memory for it could not be had.
    explicit ImageRenderTarget(int size);

    const QImage &picture() const { return picture_; }

    void setPaintBoxPixel(int, int, TColor) override {}
    // Writes straight into the image's bytes.
    void setKeptPixel(int x, int y, TColor color) override;
    void setKeptPictureVisible(bool) override {}
    void setDrawEnabled(bool) override {}
    void setSaveEnabled(bool) override {}
    void setProgressMaximum(int maximum) override;
    void setProgressPosition(int position) override;
    int progressPosition() const override { return position_; }

    // Told the position and the maximum whenever either changes.
    using ProgressListener = std::function<void(int position, int maximum)>;
    void setProgressListener(ProgressListener listener) { listener_ = std::move(listener); }

private:
    QImage picture_;
    uchar *bits_ = nullptr;
    qsizetype bytesPerLine_ = 0;
    int position_ = 0;
    int maximum_ = 0;
    ProgressListener listener_;
};
