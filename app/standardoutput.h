#pragma once

#include "pictureformat.h"

class QImage;

// Standard output as the command line uses it: for the help and the version
// through stdio, and for a picture given "-" as its file.

// A binary picture would only garble a terminal.
bool standardOutputIsTerminal();

// Writes the picture to file descriptor 1. Returns 0 on success, else the
// errno of the failed write (or EIO where the encoder failed on its own).
int writePictureToStandardOutput(const QImage &picture, PictureFormat format);

// Pushes out what stdio still holds for standard output. Returns 0 when all
// of it, now and before, reached its place; else the errno of the failure
// (EIO where it is no longer known). A full disk or a closed descriptor
// only shows here for text that fitted into stdio's buffer.
int flushStandardOutput();
