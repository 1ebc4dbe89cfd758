#pragma once

#include "picturebytes.h"
#include "pictureformat.h"

#include <QByteArray>
#include <QImage>

#include <optional>
#include <span>
#include <vector>

#include <sys/uio.h>

// A picture file's bytes as pieces to be written in order. A BMP is its
// header followed by the picture's own rows, bottom row first, so a large
// picture is written without a copy of it; the rows stay alive with the
// picture held here.
class EncodedPicture : public PictureBytes {
public:
    std::span<const iovec> pieces() const { return pieces_; }
    qint64 size() const { return size_; }

    qint64 knownSize() const override { return size_; }
    bool ready() const override { return true; }
    int writeTo(int fd) override;

    // BMP: an uncompressed 24-bit file (bottom row first, pixels as blue,
    // green, red, rows padded to four bytes with zeros, resolution fields
    // zero); any QImage format is accepted and written as opaque colour.
    // PNG: 8-bit RGB with no alpha and no gamma or colour-profile chunk, so
    // that viewers show the stored values as they are. Nothing for a null or
    // oversized picture or a failed encoder.
    static std::optional<EncodedPicture> encode(const QImage &picture, PictureFormat format);

    // The length of a BMP file of that picture; the header describes it and
    // its pixel data in unsigned 32-bit fields, so it holds no more than
    // kLargestBmpFile.
    static qint64 bmpFileSize(qint64 width, qint64 height);
    static constexpr qint64 kLargestBmpFile = 0xFFFFFFFF;

private:
    void add(const void *data, std::size_t size);

    QByteArray storage_;  // the BMP header, or the whole PNG file
    QImage rows_;
    std::vector<iovec> pieces_;
    qint64 size_ = 0;
};
