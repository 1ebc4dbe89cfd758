// The streaming PNG encoder on fractal pictures: against libpng at zlib
// level 6 with its default filters (what Qt's PNG writer runs) on the same
// pixels, in time and size; and a whole 16000 x 9000 render written as PNG
// against the same written as BMP. The sides alternate within each
// iteration, so that both see the same machine load; the counters are
// medians of the iterations.
#include "median.h"
#include "pngstream.h"
#include "render.h"
#include "writefully.h"

#include <benchmark/benchmark.h>

#include <png.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()> &run)
{
    const auto t0 = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The whole Mandelbrot view at limit 1000, detailed, as the command line
// renders it.
RenderSwitches switchesOf(int width, int height)
{
    RenderSwitches switches;
    switches.detailed = true;
    switches.width = width;
    switches.height = height;
    return switches;
}

ViewParameters wholeView()
{
    ViewParameters params;
    params.iterationLimit = 1000;
    return params;
}

// Rows a band render hands over at a time: its choice for that width.
class BandKeeper : public BandTarget {
public:
    BandKeeper(int width, int top, int rows) : width_(width), top_(top), rows_(rows)
    {
        pixels.resize(std::size_t(width) * std::size_t(rows));
    }

    void plotRows(int top, int rows, std::span<const TColor> colors) override
    {
        bandRows = std::max(bandRows, rows);
        for (int r = 0; r < rows; ++r) {
            const int y = top + r - top_;
            if (y >= 0 && y < rows_)
                std::copy_n(colors.begin() + std::ptrdiff_t(r) * width_, width_,
                            pixels.begin() + std::ptrdiff_t(y) * width_);
        }
    }
    void progress(std::int64_t, std::int64_t) override {}

    std::vector<TColor> pixels;
    int bandRows = 0;

private:
    int width_, top_, rows_;
};

struct Picture {
    int width;
    int height;
    int bandRows;
    std::vector<TColor> pixels;

    double rawMegabytes() const { return double(width) * double(height) * 3 / 1e6; }
};

// Rows top ... top + rows - 1 of the whole view rendered at width x height.
Picture rendered(int width, int height, int top, int rows)
{
    BandKeeper keeper(width, top, rows);
    runBandRender(wholeView(), switchesOf(width, height), keeper);
    return {width, rows, keeper.bandRows, std::move(keeper.pixels)};
}

const Picture &wholePicture()
{
    static const Picture picture = rendered(4000, 2250, 0, 2250);
    return picture;
}

// An eighth of the 16000 x 9000 picture across its middle, where the set's
// body and its finest borders are.
const Picture &middleBand()
{
    static const Picture picture = rendered(16000, 9000, (9000 - 1125) / 2, 1125);
    return picture;
}

void toRgb(const TColor *pixels, int width, std::uint8_t *out)
{
    for (int x = 0; x < width; ++x) {
        const auto bits = static_cast<std::uint32_t>(pixels[x]);
        out[3 * x] = std::uint8_t(bits);
        out[3 * x + 1] = std::uint8_t(bits >> 8);
        out[3 * x + 2] = std::uint8_t(bits >> 16);
    }
}

void countBytes(png_structp png, png_bytep, png_size_t size)
{
    *static_cast<std::size_t *>(png_get_io_ptr(png)) += size;
}

void flushNothing(png_structp) {}

// libpng's own choices but the level: every filter tried on each row, the
// zlib strategy it picks for filtered rows.
std::size_t libpngSize(const Picture &picture)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<std::uint8_t> row(std::size_t(picture.width) * 3);
    std::size_t size = 0;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng failed");
    }
    png_set_write_fn(png, &size, countBytes, flushNothing);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
        toRgb(picture.pixels.data() + std::size_t(y) * std::size_t(picture.width), picture.width,
              row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return size;
}

std::size_t streamSize(const Picture &picture, int threads)
{
    std::size_t size = 0;
    PngStream stream(picture.width, picture.height, {}, threads,
                     [&size](std::span<const iovec> parts) {
                         for (const iovec &part : parts)
                             size += part.iov_len;
                         return 0;
                     });
    const std::size_t width = std::size_t(picture.width);
    for (int top = 0; top < picture.height; top += picture.bandRows) {
        const int rows = std::min(picture.bandRows, picture.height - top);
        if (stream.addRows(
                {picture.pixels.data() + std::size_t(top) * width, std::size_t(rows) * width},
                rows))
            throw std::runtime_error("PNG stream failed");
    }
    if (stream.finish())
        throw std::runtime_error("PNG stream failed");
    return size;
}

// compareEncoders: per side, milliseconds and MB/s of raw RGB; size_ratio is the
// stream's file over libpng's, speedup libpng's time over the stream's.
void compareEncoders(benchmark::State &state, const Picture &(*pictureOf)())
{
    const Picture &picture = pictureOf();
    std::vector<double> libpng, one, two;
    std::size_t libpngBytes = 0, oneBytes = 0, twoBytes = 0;
    for (auto _ : state) {
        libpng.push_back(secondsOf([&] { libpngBytes = libpngSize(picture); }));
        one.push_back(secondsOf([&] { oneBytes = streamSize(picture, 1); }));
        two.push_back(secondsOf([&] { twoBytes = streamSize(picture, 2); }));
    }
    if (oneBytes != twoBytes)
        state.SkipWithError("the file depends on the thread count");
    const double megabytes = picture.rawMegabytes();
    state.counters["libpng_ms"] = median(libpng) * 1e3;
    state.counters["png1_ms"] = median(one) * 1e3;
    state.counters["png2_ms"] = median(two) * 1e3;
    state.counters["libpng_MBps"] = megabytes / median(libpng);
    state.counters["png1_MBps"] = megabytes / median(one);
    state.counters["png2_MBps"] = megabytes / median(two);
    state.counters["speedup1"] = median(libpng) / median(one);
    state.counters["speedup2"] = median(libpng) / median(two);
    state.counters["libpng_bytes"] = double(libpngBytes);
    state.counters["png_bytes"] = double(oneBytes);
    state.counters["size_ratio"] = double(oneBytes) / double(libpngBytes);
}

// A file in the temporary folder, gone when closed.
class ScratchFile {
public:
    ScratchFile()
    {
        const char *folder = std::getenv("TMPDIR");
        std::string path = std::string(folder && *folder ? folder : "/tmp") + "/png_bench.XXXXXX";
        fd_ = mkstemp(path.data());
        if (fd_ < 0)
            throw std::runtime_error("no scratch file");
        unlink(path.c_str());
    }
    ~ScratchFile() { close(fd_); }
    int fd() const { return fd_; }

private:
    int fd_;
};

// The rows as a top-down BMP holds them (blue, green, red; 16000 pixels
// fill whole 4-byte words), written as they come.
class BmpWriter : public BandTarget {
public:
    BmpWriter(int fd, int width) : fd_(fd), width_(width)
    {
        std::vector<std::uint8_t> header(54, 0);
        writeFully(fd_, reinterpret_cast<const char *>(header.data()), header.size());
    }
    void plotRows(int, int rows, std::span<const TColor> colors) override
    {
        bytes_.resize(std::size_t(rows) * std::size_t(width_) * 3);
        for (std::size_t i = 0; i < colors.size(); ++i) {
            const auto bits = static_cast<std::uint32_t>(colors[i]);
            bytes_[3 * i] = std::uint8_t(bits >> 16);
            bytes_[3 * i + 1] = std::uint8_t(bits >> 8);
            bytes_[3 * i + 2] = std::uint8_t(bits);
        }
        if (writeFully(fd_, reinterpret_cast<const char *>(bytes_.data()), bytes_.size()))
            throw std::runtime_error("BMP write failed");
    }
    void progress(std::int64_t, std::int64_t) override {}

private:
    int fd_, width_;
    std::vector<std::uint8_t> bytes_;
};

class PngWriter : public BandTarget {
public:
    PngWriter(int fd, int width, int height)
        : stream_(width, height, {{"Software", "png_bench"}}, 0,
                  [fd](std::span<const iovec> parts) { return writeFully(fd, parts); })
    {
    }
    void plotRows(int, int rows, std::span<const TColor> colors) override
    {
        if (stream_.addRows(colors, rows))
            throw std::runtime_error("PNG write failed");
    }
    void progress(std::int64_t, std::int64_t) override {}
    void finish()
    {
        if (stream_.finish())
            throw std::runtime_error("PNG write failed");
    }

private:
    PngStream stream_;
};

class Discard : public BandTarget {
public:
    void plotRows(int, int, std::span<const TColor> colors) override
    {
        benchmark::DoNotOptimize(colors.data());
    }
    void progress(std::int64_t, std::int64_t) override {}
};

// compareFiles: the 16000 x 9000 render written to a file, on every core: as BMP,
// as PNG and, for scale, not written at all. png_over_bmp is the PNG's time
// over the BMP's.
void compareFiles(benchmark::State &state)
{
    const int width = 16000, height = 9000;
    const ViewParameters params = wholeView();
    const RenderSwitches switches = switchesOf(width, height);
    std::vector<double> bmp, png, render;
    for (auto _ : state) {
        bmp.push_back(secondsOf([&] {
            ScratchFile file;
            BmpWriter writer(file.fd(), width);
            runBandRender(params, switches, writer);
        }));
        png.push_back(secondsOf([&] {
            ScratchFile file;
            PngWriter writer(file.fd(), width, height);
            runBandRender(params, switches, writer);
            writer.finish();
        }));
        render.push_back(secondsOf([&] {
            Discard discard;
            runBandRender(params, switches, discard);
        }));
    }
    state.counters["bmp_s"] = median(bmp);
    state.counters["png_s"] = median(png);
    state.counters["render_s"] = median(render);
    state.counters["png_over_bmp"] = median(png) / median(bmp);
}

} // namespace

BENCHMARK_CAPTURE(compareEncoders, whole_4000x2250, wholePicture)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(7);
BENCHMARK_CAPTURE(compareEncoders, middle_of_16000x9000, middleBand)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(7);
BENCHMARK(compareFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
