#include "render.h"

#include "columnframe.h"
#include "columnworkers.h"

#include <thread>

namespace {

class Plotter {
public:
    Plotter(RenderTarget &target, int size, bool coarse, bool mirror, bool keep)
        : target_(target), size_(size), centre_(size / 2), coarse_(coarse), mirror_(mirror),
          keep_(keep)
    {
    }

    // Kept picture first, then the paint box; on each, the sample's block and
    // then, with y = 0, its mirror image.
    void plot(int i, int j, TColor color)
    {
        if (keep_)
            plotOn(&RenderTarget::setKeptPixel, i, j, color);
        plotOn(&RenderTarget::setPaintBoxPixel, i, j, color);
    }

private:
    using SetPixel = void (RenderTarget::*)(int, int, TColor);

    void plotOn(SetPixel set, int i, int j, TColor color)
    {
        if (coarse_) {
            const int c0 = centre_ + 2 * i;
            const int r0 = centre_ - 2 * j;
            block(set, c0, r0, color);
            if (mirror_)
                block(set, c0, size_ - r0, color);
        } else {
            pixel(set, centre_ + i, centre_ - j, color);
            if (mirror_)
                pixel(set, centre_ + i, centre_ + j, color);
        }
    }

    void block(SetPixel set, int c0, int r0, TColor color)
    {
        pixel(set, c0, r0, color);
        pixel(set, c0 + 1, r0, color);
        pixel(set, c0, r0 + 1, color);
        pixel(set, c0 + 1, r0 + 1, color);
    }

    void pixel(SetPixel set, int x, int y, TColor color)
    {
        if (x >= 0 && x < size_ && y >= 0 && y < size_)
            (target_.*set)(x, y, color);
    }

    RenderTarget &target_;
    int size_;
    int centre_;
    bool coarse_;
    bool mirror_;
    bool keep_;
};

// Starting and joining a thread costs tens of microseconds, and far more on
// a busy machine when the thread is slow to be scheduled: a render whose
// samples cannot take more than a few milliseconds stays on one thread. A
// step of the exponential map costs some twenty of the vector kernels'.
int automaticThreads(RenderMode mode, const ColumnFrame &frame, const ViewParameters &p)
{
    const double worstSteps = double(frame.columns()) * frame.rows() * p.IterationLimit;
    const double enough = mode == RenderMode::Transcendental ? 1e5 : 1e7;
    return worstSteps < enough ? 1 : RenderOptions::coreCount();
}

RenderSummary renderColumns(const ViewParameters &p, const RenderSwitches &s,
                            RenderTarget &target, const RenderOptions &options)
{
    const int n = s.detailed ? s.pictureSize / 2 : s.pictureSize / 4;
    const int rowBound = p.y != 0.0 ? n : 0;
    // The detailed quadratic variants compute every row; the others stop at
    // the middle row when y = 0 and mirror it.
    const bool allRows = s.detailed && s.mode != RenderMode::Transcendental;
    const int lastRow = allRows ? n : rowBound;
    const bool mirror = p.y == 0.0;

    // The target may have just painted, which can leave the vector state dirty.
    clearUpperVectorState();
    const ColumnFrame frame(p, s.mode, n, lastRow, options.kernel, options.cycleDetection);
    Plotter plotter(target, s.pictureSize, !s.detailed, mirror, s.keep);
    RenderSummary summary;
    ComputedColumn column;
    ColumnWorkers workers(frame, options.threads > 0 ? options.threads
                                                     : automaticThreads(s.mode, frame, p));

    target.setProgressMaximum(2 * n);
    for (int i = -n; i <= n; ++i) {
        workers.takeNext(column);
        if (column.failedBeforeProgress)
            std::rethrow_exception(column.error);
        target.setProgressPosition(target.progressPosition() + 1);

        for (int r = 0; r < column.samples; ++r) {
            const std::int32_t k = column.counts[r];
            ++summary.samples;
            summary.escapeCountSum += k;
            plotter.plot(i, r - n, sampleColor(k, p.ColorNumber));
        }
        if (column.error)
            std::rethrow_exception(column.error);
        target.flush();
    }
    return summary;
}

} // namespace

int RenderOptions::coreCount()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

RenderSummary runRender(const ViewParameters &params, const RenderSwitches &switches,
                        RenderTarget &target, const RenderOptions &options)
{
    target.setKeptPictureVisible(switches.keep);
    target.setDrawEnabled(false);
    target.setProgressPosition(0);

    RenderSummary summary;
    try {
        summary = renderColumns(params, switches, target, options);
    } catch (...) {
        // What was drawn stays; Draw must come back or the program is stuck.
        target.flush();
        target.setDrawEnabled(true);
        throw;
    }

    if (switches.keep)
        target.setSaveEnabled(true);
    target.setDrawEnabled(true);
    return summary;
}
