#pragma once

#include "picturebytes.h"
#include "writefully.h"

#include <vector>

// A picture file's bytes made in memory beforehand: a small picture made on
// a thread of its own while others are made beside it.
class HeldBytes : public PictureBytes {
public:
    std::vector<char> bytes;

    qint64 knownSize() const override { return qint64(bytes.size()); }
    bool ready() const override { return true; }
    int writeTo(int fd) override { return writeFully(fd, bytes.data(), bytes.size()); }
};
