#pragma once

#include "rowencoder.h"

#include <QByteArray>

#include <vector>

// An uncompressed 24-bit BMP: bottom row first, pixels as blue, green, red,
// rows padded to four bytes with zeros, resolution fields zero. Its header
// describes the file and its pixel data in unsigned 32-bit fields, so it
// holds no more than kLargestFile bytes.
namespace Bmp {
inline constexpr qint64 kHeaderSize = 54;
inline constexpr qint64 kLargestFile = 0xFFFFFFFF;
qint64 rowSize(qint64 width);
qint64 fileSize(qint64 width, qint64 height);
// The header of a file of that size, which must be at most kLargestFile.
QByteArray header(qint64 width, qint64 height);
} // namespace Bmp

// A BMP written as its bands come, bottom band first.
class BmpEncoder : public RowEncoder {
public:
    BmpEncoder(int width, int height, Write write);

    bool bottomBandFirst() const override { return true; }
    int addRows(int top, int rows, std::span<const TColor> pixels) override;
    int finish() override;

private:
    int width_;
    int height_;
    Write write_;
    int nextBottom_;  // the rows below this one are written
    int error_ = 0;
    std::vector<char> rows_;
};
