#include "render.h"

#include "columnframe.h"
#include "columnworkers.h"
#include "linearlightmean.h"
#include "systemcolor.h"
#include "vectorstate.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Turns sample columns into pixel columns the way the picture is drawn: a
// sample is a pixel (detailed) or a 2 x 2 block (coarse) and, with y = 0,
// also its mirror image, in sample order, so that where two samples set one
// pixel the later holds it. With s the block's side and R the rows' half
// count, sample r of a column (from its bottom) covers the rows from
// s (2R - r) and its mirror image those from s r: the first sample falls
// just below the picture, and so does the mirror of the last where every row
// is computed. The pixels set form at most two runs in each pixel column,
// handed over as one where they meet.
class ColumnPlotter {
public:
    ColumnPlotter(int width, int height, int halfRows, bool coarse, bool mirror,
                  std::int32_t colorNumber)
        : width_(width), height_(height), halfRows_(halfRows), scale_(coarse ? 2 : 1),
          mirror_(mirror), colorNumber_(colorNumber),
          // Room for the block below the picture, so no row needs a check.
          colors_(std::size_t(height + scale_))
    {
    }

    // The first `samples` samples of sample column i (from its leftmost,
    // negative), bottom row first.
    void plot(RenderTarget &target, int i, const std::int32_t *counts, int samples)
    {
        if (scale_ == 1)
            set<1>(counts, samples);
        else
            set<2>(counts, samples);

        Run own, mirrored;
        if (samples >= 2)
            own = {scale_ * (2 * halfRows_ - (samples - 1)), height_ - 1};
        if (mirror_ && samples >= 1)
            mirrored = {0, std::min(scale_ * samples, height_) - 1};
        const bool meet = !own.empty() && !mirrored.empty() && mirrored.last + 1 >= own.first;

        const int left = width_ / 2 + scale_ * i;
        for (int x = left; x < left + scale_ && x < width_; ++x) {
            if (meet) {
                hand(target, x, {mirrored.first, own.last});
                continue;
            }
            hand(target, x, mirrored);
            hand(target, x, own);
        }
    }

private:
    struct Run {
        int first = 0;
        int last = -1;
        bool empty() const { return last < first; }
    };

    template<int scale>
    void set(const std::int32_t *counts, int samples)
    {
        TColor *rows = colors_.data();
        for (int r = 0; r < samples; ++r) {
            const TColor color = sampleColor(counts[r], colorNumber_);
            TColor *own = rows + scale * (2 * halfRows_ - r);
            own[0] = color;
            if constexpr (scale == 2)
                own[1] = color;
            if (mirror_) {
                TColor *mirrored = rows + scale * r;
                mirrored[0] = color;
                if constexpr (scale == 2)
                    mirrored[1] = color;
            }
        }
    }

    void hand(RenderTarget &target, int x, const Run &run)
    {
        if (!run.empty())
            target.plotColumn(x, run.first, std::span<const TColor>(colors_).subspan(
                                                 std::size_t(run.first),
                                                 std::size_t(run.last - run.first + 1)));
    }

    int width_;
    int height_;
    int halfRows_;
    int scale_;
    bool mirror_;
    std::int32_t colorNumber_;
    std::vector<TColor> colors_;  // by pixel row
};

// Starting and joining a thread costs tens of microseconds, and far more on
// a busy machine when the thread is slow to be scheduled: a render whose
// samples cannot take more than a few milliseconds stays on one thread.
int automaticThreads(const ModeDescriptor &mode, const ColumnFrame &frame,
                     const ViewParameters &p)
{
    const double worstSteps = double(frame.columns()) * frame.rows() * p.iterationLimit;
    return worstSteps * mode.stepCost < 1e7 ? 1 : RenderOptions::coreCount();
}

// Whether every row is computed even where the mirror could give half.
bool computesEveryRow(MirrorRule rule, bool detailed)
{
    switch (rule) {
    case MirrorRule::CoarseOnly:
        return detailed;
    case MirrorRule::Always:
        return false;
    }
    return false;
}

// Where a render's samples go.
struct Layout {
    int scale;        // a sample is a pixel or a coarse render's 2 x 2 block
    int halfColumns;
    int halfRows;
    int lastRow;      // rows from -halfRows up to this one are computed
    bool mirror;      // with y = 0 a sample also sets its mirror image
    int n;            // the offsets' divisor

    Layout(const ViewParameters &p, const RenderSwitches &s)
    {
        scale = s.detailed ? 1 : 2;
        halfColumns = s.width / (2 * scale);
        halfRows = s.height / (2 * scale);
        const int rowBound = p.y != 0.0 ? halfRows : 0;
        lastRow = computesEveryRow(modeDescriptor(s.mode).mirror, s.detailed) ? halfRows
                                                                             : rowBound;
        mirror = p.y == 0.0;
        n = std::min(halfColumns, halfRows);
    }

    int columns() const { return 2 * halfColumns + 1; }
    // The sample row (from the bottom) whose colour pixel row y keeps: the
    // later in sample order of those that cover it, as ColumnPlotter draws.
    int holderOf(int y) const
    {
        const int block = y / scale;
        const int lastSample = lastRow + halfRows;
        const int own = 2 * halfRows - block;
        int holder = own >= 0 && own <= lastSample ? own : -1;
        if (mirror && block <= lastSample)
            holder = std::max(holder, block);
        return holder;
    }
};

void renderColumns(const ViewParameters &p, const RenderSwitches &s, RenderTarget &target,
                   const RenderOptions &options)
{
    const Layout l(p, s);
    const ModeDescriptor mode = modeDescriptor(s.mode);
    const SampleGrid grid{l.n, l.halfColumns, SampleGrid::rowsFrom(l.halfRows, l.lastRow)};

    // Whoever called may have just painted, which can leave the vector
    // state dirty.
    clearUpperVectorState();
    const ColumnFrame frame(p, mode.loop, grid, options.kernel, options.cycleDetection);
    ColumnPlotter plotter(s.width, s.height, l.halfRows, l.scale == 2, l.mirror, p.colorNumber);
    ComputedColumn column;
    ColumnWorkers workers(frame, options.threads > 0 ? options.threads
                                                     : automaticThreads(mode, frame, p));

    const int columns = frame.columns();
    target.progress(0, columns);
    for (int c = 0; c < columns; ++c) {
        workers.takeNext(column);
        if (column.failedBeforeProgress)
            std::rethrow_exception(column.error);
        target.progress(c + 1, columns);

        if (RenderSummary *summary = options.summary) {
            for (int r = 0; r < column.samples; ++r)
                summary->escapeCountSum += column.counts[r];
            summary->samples += column.samples;
        }
        plotter.plot(target, c - l.halfColumns, column.counts.data(), column.samples);
        if (column.error)
            std::rethrow_exception(column.error);
        target.show();
        // Showing may have painted, which can leave the vector state dirty.
        clearUpperVectorState();
    }
}

// A band met an error; which one the render raises is decided elsewhere.
struct BandFailed {
    std::exception_ptr error;
};

// Plots nothing: for finding the error a whole render meets first.
class NoTarget : public RenderTarget {
public:
    void plotColumn(int, int, std::span<const TColor>) override {}
    void progress(int, int) override {}
};

// Some million samples a band: enough to keep every thread busy, little
// to hold.
constexpr std::int64_t kBandSamples = 1 << 20;

// The tops of the bands of bandRows rows, in the order they are handed.
std::vector<int> bandTops(int height, int bandRows, BandOrder order)
{
    std::vector<int> tops;
    for (std::int64_t top = 0; top < height; top += bandRows)
        tops.push_back(int(top));
    switch (order) {
    case BandOrder::TopDown:
        break;
    case BandOrder::BottomUp:
        std::reverse(tops.begin(), tops.end());
        break;
    }
    return tops;
}

// As many threads as the whole picture would have.
int bandThreads(const RenderOptions &options, const ModeDescriptor &mode,
                const ViewParameters &p, std::int64_t samples)
{
    const double worstSteps = double(samples) * p.iterationLimit * mode.stepCost;
    return options.threads > 0 ? options.threads
           : worstSteps < 1e7  ? 1
                               : RenderOptions::coreCount();
}

void addUp(RenderSummary *summary, const ComputedColumn &column)
{
    if (!summary)
        return;
    for (int r = 0; r < column.samples; ++r)
        summary->escapeCountSum += column.counts[std::size_t(r)];
    summary->samples += column.samples;
}

// Band by band: the pixel rows' sample rows, each computed once in a band.
void renderBands(const ViewParameters &p, const RenderSwitches &s, BandTarget &target,
                 const RenderOptions &options, int bandRows, BandOrder order)
{
    const Layout l(p, s);
    const ModeDescriptor mode = modeDescriptor(s.mode);
    if (bandRows <= 0)
        bandRows = int(std::clamp<std::int64_t>(kBandSamples / s.width, 2, s.height));
    bandRows = std::min(bandRows, s.height);
    // The sample rows a band needs, bottom first, and where each of its
    // pixel rows finds its own.
    const auto bandSamples = [&l](int top, int rows, std::vector<int> &sampleRows,
                                  std::vector<int> &rowOfPixel) {
        sampleRows.clear();
        for (int y = top; y < top + rows; ++y)
            sampleRows.push_back(l.holderOf(y));
        std::sort(sampleRows.begin(), sampleRows.end());
        sampleRows.erase(std::unique(sampleRows.begin(), sampleRows.end()), sampleRows.end());
        rowOfPixel.clear();
        for (int y = top; y < top + rows; ++y)
            rowOfPixel.push_back(int(std::lower_bound(sampleRows.begin(), sampleRows.end(),
                                                      l.holderOf(y))
                                     - sampleRows.begin()));
    };

    const std::vector<int> tops = bandTops(s.height, bandRows, order);
    std::vector<int> sampleRows, rowOfPixel;
    std::int64_t total = 0;
    for (const int top : tops) {
        bandSamples(top, std::min(bandRows, s.height - top), sampleRows, rowOfPixel);
        total += std::int64_t(sampleRows.size()) * l.columns();
    }
    const int threads = bandThreads(options, mode, p, total);

    clearUpperVectorState();
    std::vector<TColor> colors;
    ComputedColumn column;
    std::int64_t done = 0;
    target.progress(0, total);
    for (const int top : tops) {
        const int rows = std::min(bandRows, s.height - top);
        bandSamples(top, rows, sampleRows, rowOfPixel);
        SampleGrid grid{l.n, l.halfColumns, {}};
        for (const int r : sampleRows)
            grid.rows.push_back(r - l.halfRows);
        const ColumnFrame frame(p, mode.loop, grid, options.kernel, options.cycleDetection);
        ColumnWorkers workers(frame, threads);
        colors.resize(std::size_t(rows) * std::size_t(s.width));
        for (int c = 0; c < l.columns(); ++c) {
            workers.takeNext(column);
            if (column.error)
                throw BandFailed{column.error};
            addUp(options.summary, column);
            const int left = s.width / 2 + l.scale * (c - l.halfColumns);
            for (int x = std::max(left, 0); x < left + l.scale && x < s.width; ++x) {
                TColor *pixel = colors.data() + x;
                for (int k = 0; k < rows; ++k, pixel += s.width)
                    *pixel = sampleColor(column.counts[std::size_t(rowOfPixel[std::size_t(k)])],
                                         p.colorNumber);
            }
            done += column.samples;
            target.progress(done, total);
        }
        target.plotRows(top, rows, colors);
    }
}

// Band by band, each pixel the mean of its N x N sub-samples: N sample rows
// for each of the band's rows, top first, and N sample columns for each
// pixel column, plus one just right of the picture, computed and dropped as
// the plain render drops its own.
void renderSupersampledBands(const ViewParameters &p, const RenderSwitches &s,
                             BandTarget &target, const RenderOptions &options, int bandRows,
                             BandOrder order)
{
    const ModeDescriptor mode = modeDescriptor(s.mode);
    const int sub = s.supersample;
    // Sub-sample (kx, ky) of pixel (x, y) has the column index
    // 2N (x - W/2) + 2kx + 1 - N and the row index 2N (H/2 - y) - (2ky + 1 - N)
    // over 2N n: for odd N the points of the grid of a picture N times as
    // large, for even N the middles between them.
    SampleGrid grid{sub * std::min(s.width, s.height), sub * s.width / 2, {}, 2, 1 - sub};
    const int columns = 2 * grid.halfColumns + 1;
    const std::int64_t rowSamples = std::int64_t(sub) * columns;
    if (bandRows <= 0)
        bandRows = int(std::clamp<std::int64_t>(kBandSamples / rowSamples, 1, s.height));
    bandRows = std::min(bandRows, s.height);
    const std::int64_t total = rowSamples * s.height;
    const int threads = bandThreads(options, mode, p, total);
    const LinearLightMean mean(sub * sub);

    clearUpperVectorState();
    std::vector<TColor> colors;
    std::vector<LinearLightMean::Sum> sums;  // of the pixel column being filled, by row
    ComputedColumn column;
    std::int64_t done = 0;
    target.progress(0, total);
    for (const int top : bandTops(s.height, bandRows, order)) {
        const int rows = std::min(bandRows, s.height - top);
        grid.rows.clear();
        for (int y = top; y < top + rows; ++y)
            for (int ky = 0; ky < sub; ++ky)
                grid.rows.push_back(2 * sub * (s.height / 2 - y) - (2 * ky + 1 - sub));
        const ColumnFrame frame(p, mode.loop, grid, options.kernel, options.cycleDetection);
        ColumnWorkers workers(frame, threads);
        colors.resize(std::size_t(rows) * std::size_t(s.width));
        sums.assign(std::size_t(rows), {});
        for (int c = 0; c < columns; ++c) {
            workers.takeNext(column);
            if (column.error)
                std::rethrow_exception(column.error);
            addUp(options.summary, column);
            const int x = c / sub;
            if (x < s.width) {
                const std::int32_t *count = column.counts.data();
                for (LinearLightMean::Sum &sum : sums)
                    for (int ky = 0; ky < sub; ++ky)
                        LinearLightMean::add(sum, opaqueColor(sampleColor(*count++, p.colorNumber)));
                if (c % sub == sub - 1) {
                    TColor *pixel = colors.data() + x;
                    for (LinearLightMean::Sum &sum : sums) {
                        *pixel = mean.of(sum);
                        sum = {};
                        pixel += s.width;
                    }
                }
            }
            done += column.samples;
            target.progress(done, total);
        }
        target.plotRows(top, rows, colors);
    }
}

void checkSides(const RenderSwitches &switches)
{
    for (const int side : {switches.width, switches.height})
        if (side < 2 || side % 2 != 0)
            throw std::invalid_argument("runRender: the picture's sides must be even and positive");
}

void checkSupersample(const RenderSwitches &switches)
{
    const int sub = switches.supersample;
    if (sub < 1 || sub > 8)
        throw std::invalid_argument("runBandRender: supersample must be 1 ... 8");
    if (sub > 1 && !switches.detailed)
        throw std::invalid_argument("runBandRender: only a detailed picture is supersampled");
    if (!sideFitsTheSamples(switches.width, switches)
        || !sideFitsTheSamples(switches.height, switches))
        throw std::invalid_argument("runBandRender: too many sub-samples along a side");
}

} // namespace

bool sideFitsTheSamples(std::int64_t side, const RenderSwitches &switches)
{
    // The sub-samples' indices reach N W + N - 1 from the middle; a coarse
    // picture has a sample every two pixels.
    constexpr std::int64_t kMostIndex = std::numeric_limits<int>::max();
    const std::int64_t block = switches.detailed ? 1 : 2;
    const std::int64_t sub = switches.supersample;
    return side <= kMostIndex && side / block * sub + sub + 1 <= kMostIndex;
}

int RenderOptions::coreCount()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

void runRender(const ViewParameters &params, const RenderSwitches &switches, RenderTarget &target,
               const RenderOptions &options)
{
    checkSides(switches);
    if (switches.supersample != 1)
        throw std::invalid_argument("runRender: only a render by bands is supersampled");
    if (options.summary)
        *options.summary = {};
    try {
        renderColumns(params, switches, target, options);
    } catch (...) {
        // What was drawn up to the failing sample stays.
        target.show();
        throw;
    }
}

void runBandRender(const ViewParameters &params, const RenderSwitches &switches,
                   BandTarget &target, const RenderOptions &options, int bandRows,
                   BandOrder order)
{
    checkSides(switches);
    checkSupersample(switches);
    if (options.summary)
        *options.summary = {};
    if (switches.supersample > 1) {
        renderSupersampledBands(params, switches, target, options, bandRows, order);
        return;
    }
    try {
        renderBands(params, switches, target, options, bandRows, order);
    } catch (const BandFailed &failed) {
        // Bands meet the samples in another order than columns do: the
        // error raised is the one the columns meet first.
        NoTarget nowhere;
        RenderOptions plain = options;
        plain.summary = nullptr;
        runRender(params, switches, nowhere, plain);
        std::rethrow_exception(failed.error);
    }
}
