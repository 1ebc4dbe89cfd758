/*
 * Builds the BMP header and streams a picture into a BMP band by band, bottom band first, through
 * the Write callback. The constructor sends the header at once. Each addRows band must end where
 * the previous one began, so the bands climb to row 0, and finish checks that row 0 was reached.
 * The first error sticks: every later call returns it without writing.
 */
#include "bmpencoder.h"

#include "screencolor.h"

#include <QtEndian>

#include <cerrno>
#include <cstring>

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
static_assert(Bmp::kHeaderSize == kFileHeaderSize + kInfoHeaderSize);

void put16(char *at, quint16 value) { qToLittleEndian(value, at); }
void put32(char *at, quint32 value) { qToLittleEndian(value, at); }

} // namespace

qint64 Bmp::rowSize(qint64 width)
{
    // Three bytes a pixel, rounded up to whole four-byte words: a width of 5 gives (120 + 31) / 32
    // * 4 = 16 bytes, 15 of pixels and one of padding.
    return (width * 24 + 31) / 32 * 4;
}

qint64 Bmp::fileSize(qint64 width, qint64 height)
{
    return kHeaderSize + rowSize(width) * height;
}

QByteArray Bmp::header(qint64 width, qint64 height)
{
    QByteArray bytes(kHeaderSize, '\0');
    char *h = bytes.data();
    h[0] = 'B';
    h[1] = 'M';
    // Cut to 32 bits, hence the limit on the size.
    put32(h + 2, quint32(fileSize(width, height)));
    // 6 and 8: reserved, left zero.
    put32(h + 10, quint32(kHeaderSize));
    put32(h + 14, kInfoHeaderSize);
    put32(h + 18, quint32(width));
    put32(h + 22, quint32(height));  // positive: rows stored bottom-up
    put16(h + 26, 1);
    put16(h + 28, 24);
    // 30: compression none; 38..53: resolution and palette counts, all zero.
    put32(h + 34, quint32(rowSize(width) * height));
    return bytes;
}

BmpEncoder::BmpEncoder(int width, int height, Write write)
    : width_(width), height_(height), write_(std::move(write)), nextBottom_(height)
{
    const QByteArray head = Bmp::header(width, height);
    const iovec piece{const_cast<char *>(head.constData()), std::size_t(head.size())};
    error_ = write_({&piece, 1});
}

int BmpEncoder::addRows(int top, int rows, std::span<const TColor> pixels)
{
    if (error_)
        return error_;
    // With a height of 100, a first band of 20 rows must have top 80, and the next must end at 80.
    if (top + rows != nextBottom_ || rows < 0
        || pixels.size() != std::size_t(rows) * std::size_t(width_))
        return error_ = EINVAL;
    const std::size_t rowBytes = std::size_t(Bmp::rowSize(width_));
    // Zeros in the padding, set once.
    rows_.assign(rowBytes * std::size_t(rows), 0);
    for (int k = 0; k < rows; ++k) {
        // The band's bottom row is the file's first.
        const TColor *from = pixels.data() + std::size_t(rows - 1 - k) * std::size_t(width_);
        uchar *to = reinterpret_cast<uchar *>(rows_.data()) + rowBytes * std::size_t(k);
        for (int x = 0; x < width_; ++x, to += 3)
            putBmpPixel(to, from[x]);
    }
    const iovec piece{rows_.data(), rows_.size()};
    error_ = write_({&piece, 1});
    nextBottom_ = top;
    return error_;
}

int BmpEncoder::finish()
{
    if (error_)
        return error_;
    // Unwritten rows above nextBottom_ would leave the file short, so this reports EINVAL.
    return nextBottom_ == 0 ? 0 : EINVAL;
}
