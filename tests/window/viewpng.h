#pragma once

#include "savedview.h"
#include "viewtext.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <cstdint>

#include <zlib.h>

// PNG files that carry a view, as the command line writes them: the
// picture as Qt writes it, with the view's tEXt chunk put in right after
// the header, before the image data. Qt's own setText cannot make that
// chunk: it writes a text of 40 characters or more as zTXt, and a key with
// a space as "Description".

// PNG's CRC-32, zlib's.
inline std::uint32_t pngCrc(const QByteArray &bytes)
{
    return std::uint32_t(
        ::crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

// The view's chunk: length, type, keyword, NUL, text, CRC of type to text.
inline QByteArray viewChunk(const QByteArray &text)
{
    const QByteArray typeAndData = QByteArray("tEXt") + QByteArray(kViewKeyword.data(),
                                                                    qsizetype(kViewKeyword.size()))
                                   + '\0' + text;
    QByteArray chunk(4, '\0');
    qToBigEndian(std::uint32_t(typeAndData.size() - 4), chunk.data());
    chunk += typeAndData;
    QByteArray crc(4, '\0');
    qToBigEndian(pngCrc(typeAndData), crc.data());
    return chunk + crc;
}

// A picture of the given size in one colour, as Qt writes it.
inline QByteArray plainPng(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(picture);
    return bytes;
}

// The signature (8 bytes) and IHDR (4 length, 4 type, 13 data, 4 CRC).
inline constexpr qsizetype kAfterHeader = 8 + 25;

// A PNG of the view's size holding text as its view.
inline QByteArray pngWithViewText(const QByteArray &text, int width = 2, int height = 2)
{
    QByteArray bytes = plainPng(width, height);
    return bytes.insert(kAfterHeader, viewChunk(text));
}

inline QByteArray pngWithView(const SavedView &view)
{
    const std::string text = formatView(view, "1.0.0");
    return pngWithViewText(QByteArray(text.data(), qsizetype(text.size())), view.switches.width,
                           view.switches.height);
}
