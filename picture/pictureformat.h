#pragma once

class QImage;
class QIODevice;

// The kinds of file a picture can be written as. BMP is the window's own;
// PNG is for the command line, holding exactly the same pixels.
enum class PictureFormat { Bmp, Png };

// Writes the picture in the format: BMP as writeBmp does, PNG as 8-bit RGB
// with no alpha and no gamma or colour-profile chunk, so that viewers show
// the stored values as they are. Returns false when encoding or writing fails.
bool writePicture(const QImage &picture, QIODevice &device, PictureFormat format);
