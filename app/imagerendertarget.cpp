#include "imagerendertarget.h"

#include "screencolor.h"

// Stored blue, green, red like a BMP row, so saving a large picture needs no
// converted copy of it.
ImageRenderTarget::ImageRenderTarget(int size) : picture_(size, size, QImage::Format_BGR888)
{
    if (picture_.isNull())
        return;
    picture_.fill(Qt::white);
    bits_ = picture_.bits();
    bytesPerLine_ = picture_.bytesPerLine();
}

void ImageRenderTarget::setKeptPixel(int x, int y, TColor color)
{
    const QRgb rgb = screenColor(color);
    uchar *pixel = bits_ + y * bytesPerLine_ + 3 * qsizetype(x);
    pixel[0] = uchar(qBlue(rgb));
    pixel[1] = uchar(qGreen(rgb));
    pixel[2] = uchar(qRed(rgb));
}

void ImageRenderTarget::setProgressMaximum(int maximum)
{
    maximum_ = maximum;
    if (listener_)
        listener_(position_, maximum_);
}

void ImageRenderTarget::setProgressPosition(int position)
{
    position_ = position;
    if (listener_)
        listener_(position_, maximum_);
}
