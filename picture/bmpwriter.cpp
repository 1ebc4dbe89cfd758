/*
 * Writes the picture to the device as a BMP; false on failure.
 */
#include "bmpwriter.h"

#include "pictureformat.h"

bool writeBmp(const QImage &picture, QIODevice &device)
{
    return writePicture(picture, device, PictureFormat::Bmp);
}
