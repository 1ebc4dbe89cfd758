#pragma once

#include "picturebytes.h"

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

    // An uncompressed 24-bit BMP (bottom row first, pixels as blue, green,
    // red, rows padded to four bytes with zeros, resolution fields zero);
    // any QImage format is accepted and written as opaque colour. Nothing
    // for a null or oversized picture.
    static std::optional<EncodedPicture> encodeBmp(const QImage &picture);

private:
    void add(const void *data, std::size_t size);

    QByteArray storage_;  // the header
    QImage rows_;
    std::vector<iovec> pieces_;
    qint64 size_ = 0;
};
