/*
 * Keeps a picture as a BGR888 QImage, white until drawn, and stores TColor values straight into
 * its bytes with putBmpPixel, through a pointer and row stride cached once at construction.
 */
#include "keptpicture.h"

#include "screencolor.h"

KeptPicture::KeptPicture(int width, int height) : image_(width, height, QImage::Format_BGR888)
{
    if (image_.isNull())
        return;
    image_.fill(Qt::white);
    bits_ = image_.bits();
    stride_ = image_.bytesPerLine();
}

void KeptPicture::plotColumn(int x, int top, std::span<const TColor> colors)
{
    // Locals: the byte stores could otherwise alias the members, which
    // would then be read again for every pixel.
    const qsizetype stride = stride_;
    uchar *pixel = bits_ + top * stride + 3 * qsizetype(x);
    for (const TColor color : colors) {
        putBmpPixel(pixel, color);
        pixel += stride;
    }
}

void KeptPicture::plotColumns(int left, std::span<const TColor> columns)
{
    const qsizetype stride = stride_;
    const int height = this->height();
    // Column c, row y sits at c * height + y: three columns of height 200 take 600 entries, the
    // last being column 2, row 199.
    const int count = int(columns.size()) / height;
    uchar *row = bits_ + 3 * qsizetype(left);
    const TColor *first = columns.data();
    for (int y = 0; y < height; ++y, row += stride) {
        uchar *pixel = row;
        for (int c = 0; c < count; ++c, pixel += 3)
            putBmpPixel(pixel, first[qsizetype(c) * height + y]);
    }
}
