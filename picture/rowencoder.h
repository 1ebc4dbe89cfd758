#pragma once

#include "pictureformat.h"
#include "tcolor.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <sys/uio.h>

// A picture file made from whole rows handed a band at a time, written as
// it goes, so that no more than a band of a picture of any size is held.
class RowEncoder {
public:
    virtual ~RowEncoder() = default;

    // Gives the file's bytes, in order: 0 or the errno of a failed write.
    using Write = std::function<int(std::span<const iovec>)>;

    // BMP stores its rows bottom first, so its bands come bottom band first;
    // within a band the rows are always handed from the top.
    virtual bool bottomBandFirst() const = 0;
    // Rows top ... top + rows - 1, each of the picture's width. Returns 0 or
    // the errno of the first failed write, after which nothing is written.
    virtual int addRows(int top, int rows, std::span<const TColor> pixels) = 0;
    // Ends the file; EINVAL where not every row came.
    virtual int finish() = 0;
};

// Text that a PNG carries (a tEXt chunk); BMP has no place for it.
struct PictureText {
    std::string keyword;
    std::string text;
};

// threads: those that compress, 0 one per core.
std::unique_ptr<RowEncoder> makeRowEncoder(PictureFormat format, int width, int height,
                                           std::vector<PictureText> texts, int threads,
                                           RowEncoder::Write write);

// The file's length where it is known from the picture's size (BMP), else -1.
qint64 encodedFileSize(PictureFormat format, qint64 width, qint64 height);
