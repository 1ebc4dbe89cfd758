#include "pngpieceencoder.h"

#include "screencolor.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <new>

namespace {

// Filtered bytes handed to the compressor at once: fewer calls for narrow
// rows, and little to copy.
constexpr std::size_t kGathered = 64 * 1024;
constexpr std::size_t kFirstRoom = 64 * 1024;
const Bytef kIdat[4] = {'I', 'D', 'A', 'T'};

} // namespace

PngPieceEncoder::PngPieceEncoder(int width) : width_(width), filter_(width)
{
    // Runs of equal bytes only, at distance 1: after the row filters the
    // flat areas and bands of these pictures are such runs. That is as fast
    // as zlib's fastest level and a sixth smaller; level 4 saves another
    // tenth at half the speed. The level only says to compress at all. Raw
    // deflate: the zlib header and Adler-32 are the whole stream's.
    if (deflateInit2(&stream_, Z_BEST_SPEED, Z_DEFLATED, -15, 9, Z_RLE) != Z_OK)
        throw std::bad_alloc();
    gathered_.reserve(kGathered);
}

PngPieceEncoder::~PngPieceEncoder() { deflateEnd(&stream_); }

void PngPieceEncoder::fillRow(const TColor *pixels)
{
    std::uint8_t *out = filter_.nextRow().data();
    for (int x = 0; x < width_; ++x, out += 3) {
        const TColor color = pixels[x];
        if (color >= 0) {
            out[0] = std::uint8_t(color);
            out[1] = std::uint8_t(color >> 8);
            out[2] = std::uint8_t(color >> 16);
        } else {
            // A system colour, as the screen and a BMP show it.
            const QRgb rgb = screenColor(color);
            out[0] = std::uint8_t(qRed(rgb));
            out[1] = std::uint8_t(qGreen(rgb));
            out[2] = std::uint8_t(qBlue(rgb));
        }
    }
}

int PngPieceEncoder::deflateBytes(PngPiece &piece, const std::uint8_t *bytes, std::size_t size,
                                  int flush)
{
    for (;;) {
        // The stream counts in 32 bits.
        const std::size_t take = std::min<std::size_t>(size, std::numeric_limits<uInt>::max());
        stream_.next_in = const_cast<Bytef *>(bytes);
        stream_.avail_in = uInt(take);
        bytes += take;
        size -= take;
        const int now = size == 0 ? flush : Z_NO_FLUSH;
        for (;;) {
            if (piece.deflatedSize == piece.deflated.size())
                piece.deflated.resize(std::max(kFirstRoom, 2 * piece.deflated.size()));
            stream_.next_out = piece.deflated.data() + piece.deflatedSize;
            stream_.avail_out = uInt(std::min<std::size_t>(
                piece.deflated.size() - piece.deflatedSize, std::numeric_limits<uInt>::max()));
            const int result = deflate(&stream_, now);
            piece.deflatedSize = std::size_t(stream_.next_out - piece.deflated.data());
            if (result == Z_STREAM_END)
                break;
            // Z_BUF_ERROR only says there was nothing to do.
            if (result != Z_OK && result != Z_BUF_ERROR)
                return EIO;
            // All given and all flushed: room was left over.
            if (now != Z_FINISH && stream_.avail_in == 0 && stream_.avail_out != 0)
                break;
        }
        if (size == 0)
            return 0;
    }
}

int PngPieceEncoder::encode(PngPiece &piece, const std::atomic<bool> &stop)
{
    try {
        piece.deflatedSize = 0;
        piece.filteredSize = 0;
        piece.adler = adler32(0, nullptr, 0);
        piece.chunkCrcs.clear();
        if (deflateReset(&stream_) != Z_OK)
            return EIO;
        if (piece.first) {
            // Deflate with a 32 KiB window, the fastest kind: 0x7801 is a
            // multiple of 31, as the header's check requires.
            piece.deflated.resize(std::max(piece.deflated.size(), kFirstRoom));
            piece.deflated[0] = 0x78;
            piece.deflated[1] = 0x01;
            piece.deflatedSize = 2;
        }

        gathered_.clear();
        const std::size_t width = std::size_t(width_);
        fillRow(piece.pixels.data());
        for (int row = 1; row <= piece.rows; ++row) {
            if (stop.load(std::memory_order_relaxed))
                return ECANCELED;
            fillRow(piece.pixels.data() + std::size_t(row) * width);
            const std::span<const std::uint8_t> filtered = filter_.filtered();
            piece.adler = adler32_z(piece.adler, filtered.data(), filtered.size());
            piece.filteredSize += filtered.size();
            gathered_.insert(gathered_.end(), filtered.begin(), filtered.end());
            if (gathered_.size() >= kGathered) {
                if (const int error =
                        deflateBytes(piece, gathered_.data(), gathered_.size(), Z_NO_FLUSH))
                    return error;
                gathered_.clear();
            }
        }
        // A sync flush ends the piece on a byte boundary with an empty stored
        // block, which the next piece's blocks may follow.
        if (const int error = deflateBytes(piece, gathered_.data(), gathered_.size(),
                                           piece.last ? Z_FINISH : Z_SYNC_FLUSH))
            return error;

        for (std::size_t at = 0; at < piece.deflatedSize; at += kChunkLimit) {
            const std::size_t size = std::min(kChunkLimit, piece.deflatedSize - at);
            piece.chunkCrcs.push_back(
                crc32_z(crc32(0, kIdat, sizeof kIdat), piece.deflated.data() + at, size));
        }
        return 0;
    } catch (const std::bad_alloc &) {
        return ENOMEM;
    }
}
