#pragma once

#include "arguments.h"
#include "picturebytes.h"
#include "rowencoder.h"

#include <cstdint>
#include <functional>
#include <vector>

// A picture file made as the view is rendered: a band of rows at a time,
// encoded and written at once, so that a picture of any size is never held
// whole. A PNG carries its view, so that it can be rendered again, byte for
// byte, larger, or opened in the window; a BMP has no place for it.
class RenderedPicture : public PictureBytes {
public:
    // Told how many of how many samples are computed.
    using ProgressListener = std::function<void(std::int64_t done, std::int64_t total)>;

    RenderedPicture(const BatchRender &job, const RenderOptions &options,
                    ProgressListener listener = {});

    qint64 knownSize() const override;
    bool ready() const override { return false; }
    // Throws the render's FloatingPointError, or std::bad_alloc.
    int writeTo(int fd) override;
    // The same bytes handed to write as they are made.
    int writeWith(RowEncoder::Write write);

private:
    const BatchRender &job_;
    RenderOptions options_;
    ProgressListener listener_;
};
