#pragma once

#include "tcolor.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/uio.h>

struct PngPiece;

// A tEXt chunk: keyword and text in Latin-1.
struct PngText {
    std::string keyword;
    std::string text;
};

// A PNG file (8-bit RGB, no alpha, no gamma or colour-profile chunk, so that
// viewers show the stored values as they are) written as its rows come, a
// band at a time, in memory bounded by the thread count rather than the
// picture. Rows are filtered and deflated in pieces of a fixed number of
// rows on several threads and written in order; the pieces depend on the
// width alone, so the same pixels and texts give the same bytes whatever
// the thread count, the bands or the timing.
class PngStream {
public:
    // Hands the file's bytes, in order, to be written: 0 or the errno of a
    // failed write.
    using Write = std::function<int(std::span<const iovec>)>;

    // A side not positive, a negative thread count or an invalid text
    // throws std::invalid_argument. threads 0: one per core. Nothing is
    // written before the first rows.
    PngStream(int width, int height, std::vector<PngText> texts, int threads, Write write);
    // Stops the threads, waiting for none of the pieces they hold.
    ~PngStream();
    PngStream(const PngStream &) = delete;
    PngStream &operator=(const PngStream &) = delete;

    // The next rows from the top, whole rows of the width's TColors each
    // (a negative one is the system colour of its low byte, as on the
    // screen). Returns 0 or the errno of the first failed write (ENOMEM
    // where memory ran out), after which nothing more is written; EINVAL,
    // writing nothing, for rows that are not the next ones of the picture.
    // Pieces still being encoded when it returns go on while the caller
    // renders the next band.
    int addRows(std::span<const TColor> pixels, int rows);
    // Writes what is left (the last pieces, IEND): 0 or the errno; EINVAL
    // if not every row came.
    int finish();

    // A keyword of 1 to 79 printable Latin-1 characters without leading,
    // trailing or double spaces; a text of Latin-1 without NUL.
    static bool validKeyword(std::string_view keyword);
    static bool validText(std::string_view text);
    // The rows of each piece: as many as fill about a MiB of filtered
    // bytes, at least one.
    static int pieceRows(int width);

private:
    // The threads that encode, for a thread count as the constructor takes it.
    static int encoderThreads(int threads);
    void work();
    void startPiece();
    int rowsOfPiece(std::int64_t index) const;
    void stopWorkers();
    // Writes the next piece if it is encoded, or after waiting for it;
    // whether it was written.
    bool writeNext(bool wait);
    PngPiece &slot(std::int64_t index)
    {
        return *slots_[std::size_t(index % std::int64_t(slots_.size()))];
    }

    const int width_;
    const int height_;
    const int pieceRows_;
    const std::int64_t pieceCount_;
    Write write_;
    std::vector<std::uint8_t> header_;  // signature, IHDR and tEXt

    // Owned by the caller's thread.
    int error_ = 0;
    bool headerWritten_ = false;
    bool finished_ = false;
    int rowsAdded_ = 0;
    std::int64_t filling_ = 0;  // the piece rows go to next
    bool pieceStarted_ = false;
    std::int64_t written_ = 0;  // pieces written
    std::uint32_t adler_ = 1;   // of the filtered bytes written
    // The chunk headers and CRCs around a piece's bytes, as written.
    std::vector<std::uint8_t> framing_;
    std::vector<iovec> parts_;

    // A ring of pieces: piece k in slot k % size, reused once written.
    std::vector<std::unique_ptr<PngPiece>> slots_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable encoded_;
    std::deque<PngPiece *> queue_;
    std::atomic<bool> stopping_ = false;
    std::vector<std::thread> workers_;
};
