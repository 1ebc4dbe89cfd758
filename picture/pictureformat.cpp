#include "pictureformat.h"

#include "bmpwriter.h"

#include <QColorSpace>
#include <QImage>
#include <QImageWriter>

bool writePicture(const QImage &picture, QIODevice &device, PictureFormat format)
{
    if (format == PictureFormat::Bmp)
        return writeBmp(picture, device);
    if (picture.isNull())
        return false;
    QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    // A colour space would become an sRGB or iCCP chunk.
    rgb.setColorSpace(QColorSpace());
    QImageWriter writer(&device, "png");
    return writer.write(rgb);
}
