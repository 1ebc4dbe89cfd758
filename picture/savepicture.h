#pragma once

#include "pictureformat.h"

class QByteArray;
class QImage;
class QString;

// Saves the picture at exactly this path without harming what is there.
// A new file, or an existing file that a temporary file can stand in for
// (same owner, group, mode, ACL and extended attributes, one link, a folder
// that allows the rename), is replaced whole or not at all, and is on the
// disk before the save returns: a power cut afterwards leaves the new file,
// one during it the old one. Any other regular file is written in place,
// after checking that the new contents fit (file size limit, space reserved
// or shown free), so that a foreseeable failure leaves it byte for byte. A
// FIFO or device is written through as it is; a terminal is refused. A
// symbolic link stays a link and the file it leads to is saved. No
// temporary file is left behind, also when a signal ends the process
// during the save.
// Throws SaveError: cannotCreate when the name, its folder or a permission
// refuses the file (isTerminal() when it is a terminal), writeFailed when
// writing or flushing the bytes fails; both carry the errno. nativePath is
// the file's name as the system spells it.
void savePicture(const QImage &picture, const QByteArray &nativePath,
                 PictureFormat format = PictureFormat::Bmp);
// The window's save: a BMP at a path typed in the dialog.
void savePicture(const QImage &picture, const QString &path);

// For tests: always give the temporary file a name, as on file systems
// without anonymous temporary files (O_TMPFILE).
void useNamedTemporaryFiles(bool named);
