#include "render.h"

#include "escape.h"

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

// (i * w) / N with the product rounded first; an offset beyond the double
// range is an overflow like any other.
double gridOffset(int index, double w, int n)
{
    return checkedResult((static_cast<double>(index) * w) / n);
}

RenderSummary renderColumns(const ViewParameters &p, const RenderSwitches &s,
                            RenderTarget &target)
{
    const int n = s.detailed ? s.pictureSize / 2 : s.pictureSize / 4;
    const int rowBound = p.y != 0.0 ? n : 0;
    // The detailed quadratic variants compute every row; the others stop at
    // the middle row when y = 0 and mirror it.
    const bool allRows = s.detailed && s.mode != RenderMode::Transcendental;
    const int lastRow = allRows ? n : rowBound;
    const bool mirror = p.y == 0.0;
    const double lambda = transcendentalLambda();

    Plotter plotter(target, s.pictureSize, !s.detailed, mirror, s.keep);
    RenderSummary summary;

    target.setProgressMaximum(2 * n);
    for (int i = -n; i <= n; ++i) {
        const double a = gridOffset(i, p.w, n);
        const double cr = s.mode == RenderMode::Julia ? p.x : checkedResult(p.x + a);
        target.setProgressPosition(target.progressPosition() + 1);

        for (int j = -n; j <= lastRow; ++j) {
            const double b = gridOffset(j, p.w, n);
            std::int32_t k;
            switch (s.mode) {
            case RenderMode::Mandelbrot:
                k = quadraticEscapeCount(0.0, 0.0, cr, checkedResult(p.y + b),
                                         p.IterationLimit);
                break;
            case RenderMode::Julia:
                k = quadraticEscapeCount(a, b, p.x, p.y, p.IterationLimit);
                break;
            case RenderMode::Transcendental:
            default:
                k = exponentialEscapeCount(cr, checkedResult(p.y + b), lambda,
                                           p.IterationLimit);
                break;
            }
            ++summary.samples;
            summary.escapeCountSum += k;
            plotter.plot(i, j, sampleColor(k, p.ColorNumber));
        }
        target.flush();
    }
    return summary;
}

} // namespace

RenderSummary runRender(const ViewParameters &params, const RenderSwitches &switches,
                        RenderTarget &target)
{
    target.setKeptPictureVisible(switches.keep);
    target.setDrawEnabled(false);
    target.setProgressPosition(0);

    RenderSummary summary;
    try {
        summary = renderColumns(params, switches, target);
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
