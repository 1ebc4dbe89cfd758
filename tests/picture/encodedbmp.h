#pragma once

#include "encodedpicture.h"

#include <QByteArray>
#include <QImage>

#include <optional>

// The bytes of the BMP file that saving writes for a picture, its pieces in
// order; empty where it encodes none.
inline QByteArray encodedBmp(const QImage &picture)
{
    const std::optional<EncodedPicture> file = EncodedPicture::encodeBmp(picture);
    QByteArray bytes;
    if (file)
        for (const iovec &piece : file->pieces())
            bytes.append(static_cast<const char *>(piece.iov_base), qsizetype(piece.iov_len));
    return bytes;
}
