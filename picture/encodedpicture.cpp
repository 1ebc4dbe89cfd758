#include "encodedpicture.h"

#include "bmpencoder.h"
#include "writefully.h"

#include <QtEndian>

namespace {

const char kRowPadding[3] = {0, 0, 0};

} // namespace

int EncodedPicture::writeTo(int fd)
{
    return writeFully(fd, pieces_);
}

void EncodedPicture::add(const void *data, std::size_t size)
{
    pieces_.push_back(iovec{const_cast<void *>(data), size});
    size_ += qint64(size);
}

std::optional<EncodedPicture> EncodedPicture::encodeBmp(const QImage &picture)
{
    if (picture.isNull())
        return std::nullopt;
    EncodedPicture file;

    const qint64 width = picture.width();
    const qint64 height = picture.height();
    const qint64 rowSize = Bmp::rowSize(width);
    if (Bmp::fileSize(width, height) > Bmp::kLargestFile)
        return std::nullopt;

    // BGR888 holds each pixel as blue, green, red in memory, as the file
    // does; the kept picture is stored so and is not copied.
    file.rows_ = picture.format() == QImage::Format_BGR888
                     ? picture
                     : picture.convertToFormat(QImage::Format_BGR888);
    if (file.rows_.isNull())
        return std::nullopt;

    file.storage_ = Bmp::header(width, height);

    const std::size_t pixelBytes = std::size_t(width) * 3;
    const std::size_t padding = std::size_t(rowSize) - pixelBytes;
    file.pieces_.reserve(std::size_t(1 + height * (padding ? 2 : 1)));
    file.add(file.storage_.constData(), std::size_t(file.storage_.size()));
    for (qint64 y = height - 1; y >= 0; --y) {
        file.add(file.rows_.constScanLine(int(y)), pixelBytes);
        // The image's own row padding is not necessarily zero.
        if (padding)
            file.add(kRowPadding, padding);
    }
    return file;
}
