#pragma once

#include "picturebytes.h"
#include "pictureformat.h"

class QByteArray;
class QImage;
class QString;

// Saves the picture at exactly this path without harming what is there.
// The path is followed one name at a time and every decision is made on
// what was opened, so that a name swapped meanwhile cannot redirect it.
// A new file, or an existing file that a temporary file can stand in for
// (same owner, group, mode, ACL, extended attributes and chattr flags, one
// link, a folder that takes a second name), is replaced whole or not at
// all, and is on the disk before the save returns: a power cut afterwards
// leaves the new file, one during it the old one. A failure to replace it
// fails the save. Any other regular file (a second link, an attribute the
// user may not set, a folder the user may not write in) is written in
// place, locked against another save, with the signals that end the
// process held until it is on the disk, and only after checking that the
// new contents fit (file size limit, space reserved or shown free, also
// where overwriting needs new blocks), so that a foreseeable failure
// leaves it byte for byte. In a shared sticky folder, another user's file
// or a second name of a file is never written into: it is replaced by a
// new file of the user's own, or refused. A FIFO or device is written
// through as it is; a terminal and the kernel's files (/proc, /sys) are
// refused; a name for a descriptor the process has (/dev/stdout, /dev/fd/N)
// is written through that descriptor. A symbolic link stays a link and the
// file it leads to is saved. No temporary file is left behind, also when a
// signal ends the process during the save, and those that killed saves
// left are removed.
// Throws SaveError (see its kinds), with the errno where there is one.
// nativePath is the file's name as the system spells it.
enum class SavedAs {
    Whole,            // replaced or created whole, or written through
    InPlace,          // written in place, as its links or attributes need
    InPlaceByFolder,  // written in place as its folder takes no new name
};
SavedAs savePicture(const QImage &picture, const QByteArray &nativePath);
// The same for bytes made as they are written (a render streamed to its
// file). Where their length is known, the new file's room is reserved
// before they are made; a file written in place gets them from a scratch
// file once they are all made. What making them throws passes through,
// with no temporary file left and the old file as it was.
SavedAs savePicture(PictureBytes &bytes, const QByteArray &nativePath);
// The window's save: the BMP at a path typed in the dialog.
SavedAs savePicture(const QImage &picture, const QString &path);

// For tests: always give the temporary file a name, as on file systems
// without anonymous temporary files (O_TMPFILE).
void useNamedTemporaryFiles(bool named);
