#pragma once

#include "pngrowfilter.h"
#include "tcolor.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <zlib.h>

// A run of whole rows of a PNG picture and, once encoded, its part of the
// zlib stream: raw deflate that ends on a byte boundary, so that the parts
// joined in order are one stream. Its place in the picture alone decides
// what it holds, so the file does not depend on who encodes it.
struct PngPiece {
    std::int64_t index = 0;
    bool first = false;  // carries the zlib header
    bool last = false;   // ends the deflate stream
    int rows = 0;        // below the row above, which every piece holds
    // The row above its first (zeros above the picture's first), then its
    // own rows, each of the picture's width.
    std::vector<TColor> pixels;

    // Filled by the encoder. The deflated bytes, deflatedSize of them (the
    // vector keeps its room from one use to the next), and the Adler-32 of
    // the filtered bytes they hold.
    std::vector<std::uint8_t> deflated;
    std::size_t deflatedSize = 0;
    std::uint64_t filteredSize = 0;
    uLong adler = 0;
    // The CRC of the type "IDAT" and each chunk's share of deflated: one
    // chunk a piece, more only for rows of gigabytes.
    std::vector<uLong> chunkCrcs;

    // Under the lock of whoever hands it to the encoder's thread: set when
    // that thread is done with it, with 0 or the encoder's errno.
    bool encoded = false;
    int result = 0;
};

// Filters and deflates pieces of one picture, one after another, on the
// thread that owns it.
class PngPieceEncoder {
public:
    explicit PngPieceEncoder(int width);
    ~PngPieceEncoder();
    PngPieceEncoder(const PngPieceEncoder &) = delete;
    PngPieceEncoder &operator=(const PngPieceEncoder &) = delete;

    // 0, ECANCELED when stop was raised part-way (the piece is then not
    // finished), or ENOMEM.
    int encode(PngPiece &piece, const std::atomic<bool> &stop);

    // The most a chunk holds; the format allows 2^31 - 1.
    static constexpr std::size_t kChunkLimit = std::size_t(1) << 30;

private:
    void fillRow(const TColor *pixels);
    int deflateBytes(PngPiece &piece, const std::uint8_t *bytes, std::size_t size, int flush);

    int width_;
    PngRowFilter filter_;
    z_stream stream_{};
    // Filtered rows gathered until there are enough to be worth a call.
    std::vector<std::uint8_t> gathered_;
};
