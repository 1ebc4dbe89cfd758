#pragma once

#include <QtGlobal>

// A picture file's bytes as a save writes them: held in memory, or made as
// they are written (a render streamed band by band, whose length may not be
// known until its end).
class PictureBytes {
public:
    virtual ~PictureBytes() = default;

    // The file's length where it is known before the bytes are made, else -1.
    virtual qint64 knownSize() const = 0;
    // Whether the bytes are at hand, so that writing them takes no longer
    // than the writes do; bytes that are still to be made are never made
    // while the signals are held for an in-place write.
    virtual bool ready() const = 0;
    // Writes the whole file to the descriptor from where it stands, once.
    // Returns 0, or the errno of the failed write; throws whatever making
    // the bytes throws (a render's error, std::bad_alloc).
    virtual int writeTo(int fd) = 0;
};
