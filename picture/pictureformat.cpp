#include "pictureformat.h"

#include "encodedpicture.h"

#include <QIODevice>

bool writePicture(const QImage &picture, QIODevice &device, PictureFormat format)
{
    const std::optional<EncodedPicture> file = EncodedPicture::encode(picture, format);
    if (!file)
        return false;
    for (const iovec &piece : file->pieces()) {
        // A short count from a file means the disk refused the rest; we do
        // not retry, the caller throws the whole file away.
        const auto size = qint64(piece.iov_len);
        if (device.write(static_cast<const char *>(piece.iov_base), size) != size)
            return false;
    }
    return true;
}
