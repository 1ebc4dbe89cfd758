/*
 * Writes an 8-bit RGB PNG as its rows arrive. The constructor builds the signature, IHDR and tEXt
 * bytes and starts the encoder threads. addRows copies rows into a ring of pieces and queues each
 * full one; the workers filter and deflate queued pieces; writeNext frames each encoded piece as
 * IDAT chunks, strictly in piece order. Only the caller's thread touches the filling and writing
 * counters, while queue_, each piece's encoded flag and result, and stopping_ are shared with the
 * workers under mutex_. The pieces form one zlib stream by combining their Adler-32 sums.
 */
#include "pngstream.h"

#include "pngpieceencoder.h"
#include "render.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// Filtered bytes a piece aims at: each piece costs a few bytes for its flush
// and a new block's code tables (some 0.3% of the file at this size against
// one stream), and every thread holds a few pieces.
constexpr std::int64_t kPieceBytes = 1 << 20;
// Each thread holds a few MiB; 16 already encode several GB/s, more than
// the renders hand over.
constexpr int kMostThreads = 16;

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kIend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
constexpr std::size_t kChunkFrame = 12;  // length and type before the data, CRC after

// Stores value big-endian, as PNG lengths and CRCs are: 0x01020304 becomes the bytes 01 02 03 04.
void put32(std::uint8_t *at, std::uint32_t value)
{
    at[0] = std::uint8_t(value >> 24);
    at[1] = std::uint8_t(value >> 16);
    at[2] = std::uint8_t(value >> 8);
    at[3] = std::uint8_t(value);
}

// Appends one whole chunk: a 4-byte length, the type, the data, and a CRC-32 over the type and
// data but not the length. An empty span gives a 12-byte chunk.
void appendChunk(std::vector<std::uint8_t> &out, const char (&type)[5],
                 std::span<const std::uint8_t> data)
{
    const std::size_t at = out.size();
    out.resize(at + kChunkFrame + data.size());
    put32(&out[at], std::uint32_t(data.size()));
    std::memcpy(&out[at + 4], type, 4);
    if (!data.empty())
        std::memcpy(&out[at + 8], data.data(), data.size());
    put32(&out[at + 8 + data.size()],
          std::uint32_t(crc32_z(0, &out[at + 4], 4 + data.size())));
}

bool latin1Printable(unsigned char c) { return (c >= 32 && c <= 126) || c >= 161; }

} // namespace

bool PngStream::validKeyword(std::string_view keyword)
{
    if (keyword.empty() || keyword.size() > 79 || keyword.front() == ' ' || keyword.back() == ' ')
        return false;
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        if (!latin1Printable(static_cast<unsigned char>(keyword[i])))
            return false;
        // The trailing-space test above keeps i + 1 in range, because a space is never the last
        // character.
        if (keyword[i] == ' ' && keyword[i + 1] == ' ')
            return false;
    }
    return true;
}

bool PngStream::validText(std::string_view text)
{
    // The chunk's length is 31 bits and also holds the keyword and its NUL.
    return text.size() <= 0x7FFFFFFFu - 80 && text.find('\0') == std::string_view::npos;
}

int PngStream::pieceRows(int width)
{
    // Each filtered row is one filter-type byte plus three bytes a pixel. Width 1000 gives 3001
    // bytes, and 1048576 / 3001 = 349 rows a piece. A width under 1 counts as 1.
    const std::int64_t rowBytes = 1 + 3 * std::int64_t(std::max(width, 1));
    return int(std::max<std::int64_t>(1, kPieceBytes / rowBytes));
}

int PngStream::encoderThreads(int threads)
{
    // A count of 0 means one per core; either way the result is capped at kMostThreads.
    return std::min(threads > 0 ? threads : RenderOptions::coreCount(), kMostThreads);
}

// pieceCount_ rounds up: a height of 1000 with 349-row pieces gives (1000 + 348) / 349 = 3 pieces.
// A height that is not positive gives 0 before the check below throws.
PngStream::PngStream(int width, int height, std::vector<PngText> texts, int threads, Write write)
    : width_(width),
      height_(height),
      pieceRows_(pieceRows(width)),
      pieceCount_(height > 0 ? (std::int64_t(height) + pieceRows_ - 1) / pieceRows_ : 0),
      write_(std::move(write))
{
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("PNG picture side not positive");
    if (threads < 0)
        throw std::invalid_argument("negative PNG encoder thread count");

    header_.assign(std::begin(kSignature), std::end(kSignature));
    std::uint8_t ihdr[13];
    put32(ihdr, std::uint32_t(width));
    put32(ihdr + 4, std::uint32_t(height));
    ihdr[8] = 8;   // bits a sample
    ihdr[9] = 2;   // RGB
    ihdr[10] = 0;  // deflate
    ihdr[11] = 0;  // the five row filters
    ihdr[12] = 0;  // not interlaced
    appendChunk(header_, "IHDR", ihdr);
    for (const PngText &text : texts) {
        if (!validKeyword(text.keyword))
            throw std::invalid_argument("invalid PNG text keyword");
        if (!validText(text.text))
            throw std::invalid_argument("invalid PNG text");
        // tEXt data is the keyword, a NUL separator, then the text with no terminator.
        std::vector<std::uint8_t> data(text.keyword.begin(), text.keyword.end());
        data.push_back(0);
        data.insert(data.end(), text.text.begin(), text.text.end());
        appendChunk(header_, "tEXt", data);
    }

    const int workers = encoderThreads(threads);
    // One piece for each thread to encode, one being filled and one being
    // written.
    for (int i = 0; i < workers + 2; ++i)
        slots_.push_back(std::make_unique<PngPiece>());
    // The constructor throws before the destructor can run. So threads already started are joined
    // here, because destroying a std::thread that is still joinable terminates the program.
    try {
        for (int i = 0; i < workers; ++i)
            workers_.emplace_back([this] { work(); });
    } catch (...) {
        stopWorkers();
        throw;
    }
}

PngStream::~PngStream() { stopWorkers(); }

// stopping_ is set under the mutex before notifying, so no worker misses the wake-up between its
// check and its wait. Workers return at once and leave any queued pieces unencoded. workers_ is
// cleared, so a second call joins nothing.
void PngStream::stopWorkers()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread &worker : workers_)
        worker.join();
    workers_.clear();
}

void PngStream::work()
{
    // Each thread makes its encoder on its first piece. An allocation failure there then marks
    // that piece ENOMEM instead of ending the thread.
    std::unique_ptr<PngPieceEncoder> encoder;
    for (;;) {
        PngPiece *piece;
        {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            piece = queue_.front();
            queue_.pop_front();
        }
        int result;
        try {
            if (!encoder)
                encoder = std::make_unique<PngPieceEncoder>(width_);
            result = encoder->encode(*piece, stopping_);
        } catch (const std::bad_alloc &) {
            result = ENOMEM;
        }
        {
            std::lock_guard lock(mutex_);
            // Both fields are set under the mutex that writeNext waits with, so the caller sees
            // the finished bytes once encoded is true.
            piece->result = result;
            piece->encoded = true;
        }
        encoded_.notify_one();
    }
}

int PngStream::rowsOfPiece(std::int64_t index) const
{
    // The last piece takes what is left: a height of 1000 with 349-row pieces gives 349, 349 and
    // 1000 - 698 = 302 rows.
    return int(std::min<std::int64_t>(pieceRows_, height_ - index * pieceRows_));
}

// Slot filling_ % size still holds piece filling_ - size until that piece is written. The loop
// therefore writes, waiting if need be: with 4 slots, filling_ 4 and written_ 0, it writes piece
// 0. If a write fails, error_ is set and no piece is started.
void PngStream::startPiece()
{
    // The slot's last piece goes out first.
    while (written_ + std::int64_t(slots_.size()) <= filling_)
        if (!writeNext(true))
            return;
    PngPiece &piece = slot(filling_);
    piece.index = filling_;
    piece.first = filling_ == 0;
    piece.last = filling_ == pieceCount_ - 1;
    piece.rows = 0;
    piece.encoded = false;  // no thread holds it
    const std::size_t width = std::size_t(width_);
    // Row 0 of pixels is the row above the piece, which the filters need; rows 1 through rows are
    // the piece's own rows.
    piece.pixels.resize((std::size_t(rowsOfPiece(filling_)) + 1) * width);
    if (filling_ == 0) {
        std::fill_n(piece.pixels.begin(), width, 0);
    } else {
        // The previous piece is still in its slot, perhaps being read.
        const PngPiece &previous = slot(filling_ - 1);
        // previous.rows indexes the previous piece's last row, since its row 0 is the row borrowed
        // from above.
        std::copy_n(previous.pixels.begin() + std::ptrdiff_t(std::size_t(previous.rows) * width),
                    width, piece.pixels.begin());
    }
    pieceStarted_ = true;
}

// error_ is sticky: after any failure, every call returns it. A call with no rows writes nothing,
// not even the header, which goes out with the first rows.
int PngStream::addRows(std::span<const TColor> pixels, int rows)
{
    if (error_)
        return error_;
    if (rows < 0 || rows > height_ - rowsAdded_
        || pixels.size() != std::size_t(rows) * std::size_t(width_))
        return EINVAL;
    if (rows == 0)
        return 0;
    try {
        if (!headerWritten_) {
            headerWritten_ = true;
            const iovec header{header_.data(), header_.size()};
            if ((error_ = write_({&header, 1})))
                return error_;
        }
        const std::size_t width = std::size_t(width_);
        const TColor *from = pixels.data();
        while (rows > 0) {
            if (!pieceStarted_) {
                startPiece();
                if (error_)
                    return error_;
            }
            PngPiece &piece = slot(filling_);
            // A band may end inside a piece or cover several pieces, so take is bounded both by
            // what is left of the band and by what is left of the piece.
            const int take = std::min(rows, rowsOfPiece(filling_) - piece.rows);
            std::copy_n(from, std::size_t(take) * width,
                        piece.pixels.begin() +
                            std::ptrdiff_t((std::size_t(piece.rows) + 1) * width));
            from += std::size_t(take) * width;
            piece.rows += take;
            rows -= take;
            rowsAdded_ += take;
            // Once queued, a full piece belongs to the workers until writeNext; the next rows go
            // to a new piece.
            if (piece.rows == rowsOfPiece(filling_)) {
                {
                    std::lock_guard lock(mutex_);
                    queue_.push_back(&piece);
                }
                queued_.notify_one();
                ++filling_;
                pieceStarted_ = false;
            }
        }
        // What is ready goes out now; the rest keeps encoding meanwhile.
        while (written_ < filling_ && writeNext(false)) {
        }
    } catch (const std::bad_alloc &) {
        error_ = ENOMEM;
    }
    return error_;
}

// Waits for every remaining piece and writes it in order. After a success, another call returns 0
// and writes nothing.
int PngStream::finish()
{
    if (error_ || finished_)
        return error_;
    if (rowsAdded_ != height_)
        return EINVAL;
    try {
        while (written_ < pieceCount_)
            if (!writeNext(true))
                return error_;
    } catch (const std::bad_alloc &) {
        return error_ = ENOMEM;
    }
    finished_ = true;
    return 0;
}

bool PngStream::writeNext(bool wait)
{
    PngPiece &piece = slot(written_);
    {
        std::unique_lock lock(mutex_);
        if (!piece.encoded) {
            if (!wait)
                return false;
            encoded_.wait(lock, [&piece] { return piece.encoded; });
        }
    }
    // An encoder failure becomes the stream's sticky error, and none of this piece is written.
    if (piece.result) {
        error_ = piece.result;
        return false;
    }
    // Each piece's sum is folded in with its filtered length, so pieces encoded apart give the
    // checksum of one continuous zlib stream.
    adler_ = written_ == 0 ? std::uint32_t(piece.adler)
                           : std::uint32_t(adler32_combine(adler_, piece.adler,
                                                           z_off_t(piece.filteredSize)));

    // Each chunk: length and type, its share of the bytes, CRC; the last
    // chunk of the stream also holds the Adler-32, then IEND follows.
    const std::size_t chunks = piece.chunkCrcs.size();
    // Each chunk takes 12 bytes: the length and type at frame, and the CRC at frame + 8. Four more
    // bytes follow the last chunk for the Adler-32.
    framing_.resize(chunks * kChunkFrame + 4);
    parts_.clear();
    for (std::size_t c = 0; c < chunks; ++c) {
        const std::size_t at = c * PngPieceEncoder::kChunkLimit;
        const std::size_t size = std::min(PngPieceEncoder::kChunkLimit, piece.deflatedSize - at);
        const bool withAdler = piece.last && c + 1 == chunks;
        std::uint8_t *frame = &framing_[c * kChunkFrame];
        put32(frame, std::uint32_t(size + (withAdler ? 4 : 0)));
        std::memcpy(frame + 4, "IDAT", 4);
        // Only the Adler trailer extends this CRC here; the slice's own bytes are already covered.
        uLong crc = piece.chunkCrcs[c];
        parts_.push_back({frame, 8});
        parts_.push_back({piece.deflated.data() + at, size});
        if (withAdler) {
            std::uint8_t *adler = &framing_[chunks * kChunkFrame];
            put32(adler, adler_);
            crc = crc32(crc, adler, 4);
            parts_.push_back({adler, 4});
        }
        put32(frame + 8, std::uint32_t(crc));
        parts_.push_back({frame + 8, 4});
    }
    if (piece.last)
        parts_.push_back({const_cast<std::uint8_t *>(kIend), sizeof kIend});
    // written_ advances before the write, so the slot can be reused even if the write fails. That
    // failure stays in error_.
    ++written_;
    // parts_ points into framing_, piece.deflated and kIend, so these must stay untouched until
    // write_ returns.
    error_ = write_(parts_);
    return error_ == 0;
}
