#pragma once

#include "pictureformat.h"

class QByteArray;
class QImage;
class QString;

// Saves the picture as a BMP at exactly this path, replacing any file there.
// Where a temporary file can take the target's place the new file appears
// whole or not at all; where it cannot (a read-only folder, another user's
// file in a sticky folder) the file is written in place. No temporary file is
// left behind. Throws SaveError: cannotCreate when the name, its folder or a
// permission refuses the file, writeFailed when writing the bytes fails.
// nativePath is the file's name as the system spells it, byte for byte.
void savePicture(const QImage &picture, const QByteArray &nativePath,
                 PictureFormat format = PictureFormat::Bmp);
// The window's save: a BMP at a path typed in the dialog.
void savePicture(const QImage &picture, const QString &path);
