#pragma once

#include "picturebytes.h"
#include "savefolder.h"

// A picture's bytes made in full before any of them reaches the file they
// are for: where that file is written in place, a render that may take
// hours must not run while the signals are held. The scratch file has no
// name (it goes with the process), and lies beside the target where its
// folder allows, else in the temporary folder.
class ScratchFile : public PictureBytes {
public:
    // Makes the bytes; returns 0 or the errno of the failure to hold them
    // (ENOSPC, EIO), and throws what making them throws.
    int fill(PictureBytes &source, const Folder &near);

    qint64 knownSize() const override { return size_; }
    bool ready() const override { return true; }
    int writeTo(int fd) override;

private:
    Fd fd_;
    qint64 size_ = -1;
};
