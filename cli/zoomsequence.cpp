/*
 * Renders a numbered series of frames whose w moves geometrically from the job's w to toW,
 * skipping frames whose files already hold that exact view complete. A missing folder is refused
 * first. The missing frames are then listed, and the code picks how many to render at once: small
 * frames go several in parallel on one thread each, large ones one at a time with all threads.
 * Workers take frames from a shared counter and save under one lock. The first failure stops the
 * rest and is reported after all have joined.
 */
#include "zoomsequence.h"

#include "arguments.h"
#include "bmpencoder.h"
#include "framepattern.h"
#include "heldbytes.h"
#include "messages.h"
#include "messagetexts.h"
#include "pngview.h"
#include "renderedpicture.h"
#include "renderprogress.h"
#include "saveerror.h"
#include "savepicture.h"
#include "viewtext.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Frames of at most this many samples are rendered several at once, each on
// one thread: a 1080p frame has some two million, and its rows are too few
// to keep every core busy for long.
constexpr std::int64_t kSmallFrameSamples = std::int64_t(4) << 20;

// A PNG file ends with its IEND chunk; a frame cut short does not.
constexpr unsigned char kPngEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

// False for a file shorter than the tail; pread reads at the end without moving the descriptor's
// offset.
bool endsWith(int fd, off_t size, const void *bytes, std::size_t length)
{
    if (size < off_t(length))
        return false;
    std::vector<char> tail(length);
    return ::pread(fd, tail.data(), length, size - off_t(length)) == ssize_t(length)
           && std::memcmp(tail.data(), bytes, length) == 0;
}

// Whether the file at path is the frame's whole file from an earlier run: a
// regular file of the BMP's length and header, or a complete PNG carrying
// exactly this view.
bool frameIsWhole(const QByteArray &path, const BatchRender &frame)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO of that name; fstat then rejects anything
    // not regular.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (whole && frame.format == PictureFormat::Bmp) {
        const QByteArray header = Bmp::header(frame.switches.width, frame.switches.height);
        std::vector<char> read(std::size_t(header.size()));
        // A BMP counts as whole on exact size and matching header alone; its pixels are not
        // checked.
        whole = st.st_size == Bmp::fileSize(frame.switches.width, frame.switches.height)
                && ::pread(fd, read.data(), read.size(), 0) == ssize_t(read.size())
                && std::memcmp(read.data(), header.constData(), read.size()) == 0;
    } else if (whole) {
        whole = endsWith(fd, st.st_size, kPngEnd, sizeof kPngEnd);
    }
    ::close(fd);
    if (!whole || frame.format == PictureFormat::Bmp)
        return whole;
    // A finished PNG still counts only if the view it carries is this frame's.
    const ViewReading reading = readViewFromPng(path.constData());
    if (!reading.ok())
        return false;
    SavedView expected;
    expected.params = frame.params;
    expected.switches = frame.switches;
    // Views are compared as formatted text, and a file from another version is made again.
    return reading.view.version == DEDAREZAVA_VERSION
           && formatView(reading.view, DEDAREZAVA_VERSION) == formatView(expected, DEDAREZAVA_VERSION);
}

// What went wrong first, to be said once the other frames have stopped.
struct FirstFailure {
    std::exception_ptr error;
    QByteArray path;
};

} // namespace

// Example: from 4 to 0.0625 over 4 frames gives 4, 1, 0.25 and 0.0625, each a quarter of the one
// before. With frames of 1 or less, the result is always from.
double frameW(double from, double to, int frame, int frames)
{
    if (frame <= 0 || frames <= 1)
        return from;
    if (frame >= frames - 1)
        return to;
    return from * std::pow(to / from, double(frame) / double(frames - 1));
}

int runZoomSequence(const BatchRender &job, const RenderOptions &options)
{
    // The job's path is taken to be a valid frame pattern; parse's result is used unchecked.
    const FramePattern pattern = *FramePattern::parse(job.path);
    const int width = job.switches.width;
    const int height = job.switches.height;

    std::optional<RenderProgress> progress;
    std::mutex progressLock;
    // Erases the progress line before a message, under the lock that redraws take, so the two
    // never mix on the terminal.
    const auto say = [&](const QByteArray &line) {
        const std::lock_guard lock(progressLock);
        if (progress)
            progress->erase();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    };

    // Refused before any frame is rendered: a folder that is not there.
    struct stat folder {};
    // errno from stat, ENOTDIR when the path is there but is not a folder, and 0 when the folder
    // exists.
    const int folderError = ::stat(pattern.folder().constData(), &folder) != 0 ? errno
                            : !S_ISDIR(folder.st_mode)                          ? ENOTDIR
                                                                                : 0;
    if (folderError) {
        say(saveFailure(SaveError::cannotCreate(QString(), folderError),
                        quoted(QString::fromLatin1(job.path)), width, height));
        return kRefused;
    }

    // The frames still to be made.
    std::vector<int> missing;
    for (int frame = 0; frame < job.frames; ++frame) {
        BatchRender one = job;
        one.params.w = frameW(job.params.w, job.toW, frame, job.frames);
        if (!frameIsWhole(pattern.name(frame), one))
            missing.push_back(frame);
    }
    const int already = job.frames - int(missing.size());
    const std::int64_t subsamples = std::int64_t(job.switches.supersample) * job.switches.supersample;
    const std::int64_t frameSamples = std::int64_t(width) * height * subsamples;
    const int cores = options.threads > 0 ? options.threads : RenderOptions::coreCount();
    // Example: 1920 x 1080 at supersample 1 is 2073600 samples, within 4194304, so up to cores
    // frames render at once. At supersample 2 it is 8294400, so frames go one at a time.
    const int together =
        frameSamples <= kSmallFrameSamples ? std::min<int>(cores, int(missing.size())) : 1;

    if (job.showProgress)
        progress.emplace(STDERR_FILENO);
    // Frames found whole count as done from the start; samples count only the missing frames, as
    // samplesToDo does.
    std::atomic<int> framesDone = already;
    std::atomic<std::int64_t> samplesDone = 0;
    const std::int64_t samplesToDo = frameSamples * std::int64_t(missing.size());
    const auto showProgress = [&](std::int64_t current) {
        if (!progress)
            return;
        const std::lock_guard lock(progressLock);
        // Saved frames' samples plus current, which is the running count of a frame drawn with
        // several threads.
        progress->updateFrames(framesDone, job.frames, samplesDone + current, samplesToDo);
    };

    std::atomic<std::size_t> next = 0;
    std::atomic<bool> stop = false;
    std::mutex saving;  // one save at a time: its signal handlers are the process's
    std::optional<FirstFailure> failure;
    std::mutex failureLock;
    bool wroteInPlace = false;

    // One worker; next hands each missing frame to exactly one worker, and stop ends the loop
    // after a failure.
    const auto renderFrames = [&](int threads) {
        RenderOptions frameOptions = options;
        frameOptions.threads = threads;
        while (!stop) {
            const std::size_t k = next++;
            if (k >= missing.size())
                return;
            const int frame = missing[k];
            BatchRender one = job;
            one.frames = 0;
            one.params.w = frameW(job.params.w, job.toW, frame, job.frames);
            one.path = pattern.name(frame);
            std::int64_t frameSamplesDone = 0;
            const auto listener = [&](std::int64_t done, std::int64_t) {
                frameSamplesDone = done;
                if (threads > 1)
                    showProgress(done);
            };
            try {
                RenderedPicture picture(one, frameOptions, listener);
                // With several threads on one frame, the picture streams straight to its file.
                // Every write of wroteInPlace happens under the saving lock.
                if (threads > 1) {
                    const std::lock_guard lock(saving);
                    if (savePicture(picture, one.path) == SavedAs::InPlaceByFolder)
                        wroteInPlace = true;
                } else {
                    // With one thread per frame, the whole file is rendered into memory first, so
                    // the saving lock covers only the save.
                    HeldBytes bytes;
                    if (const int error = picture.writeWith([&bytes](std::span<const iovec> pieces) {
                            for (const iovec &piece : pieces) {
                                const char *at = static_cast<const char *>(piece.iov_base);
                                bytes.bytes.insert(bytes.bytes.end(), at, at + piece.iov_len);
                            }
                            return 0;
                        }))
                        throw SaveError::writeFailed(error);
                    const std::lock_guard lock(saving);
                    // A frame finished after another failed is dropped, not saved.
                    if (stop)
                        return;
                    if (savePicture(bytes, one.path) == SavedAs::InPlaceByFolder)
                        wroteInPlace = true;
                }
            } catch (...) {
                // Only the first failure is kept, with its file name.
                const std::lock_guard lock(failureLock);
                if (!failure)
                    failure = FirstFailure{std::current_exception(), one.path};
                stop = true;
                return;
            }
            // Counted only after the save, so a failed frame adds nothing.
            samplesDone += frameSamplesDone;
            ++framesDone;
            showProgress(0);
        }
    };

    showProgress(0);
    if (together > 1) {
        std::vector<std::thread> workers;
        for (int t = 0; t < together; ++t) {
            try {
                workers.emplace_back(renderFrames, 1);
            } catch (const std::system_error &) {
                break;  // fewer frames at once where no more threads can start
            }
        }
        // When no thread could start, this thread renders the frames itself.
        if (workers.empty())
            renderFrames(1);
        for (std::thread &worker : workers)
            worker.join();
    } else {
        renderFrames(options.threads);
    }

    // Said once for the whole sequence, after all workers end, before any failure.
    if (wroteInPlace)
        say(renderFileLine(Texts::kFramesWroteInPlace, quoted(QString::fromLatin1(job.path))));
    if (!failure)
        return kDone;
    // failureOf turns the stored exception into the message and the exit status returned.
    const Failure told =
        failureOf(failure->error, quoted(QString::fromLatin1(failure->path)), width, height);
    say(told.line);
    return told.exitCode;
}
