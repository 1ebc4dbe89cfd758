#include "columnframe.h"

#include "escape.h"
#include "quadratickernel.h"

namespace {

// (i * w) / N with the product rounded first; an offset beyond the double
// range is an overflow like any other.
double gridOffset(int index, double w, int n)
{
    return checkedResult((static_cast<double>(index) * w) / n);
}

} // namespace

ColumnFrame::ColumnFrame(const ViewParameters &params, RenderMode mode, int gridHalfSize,
                         int lastRow, KernelVariant kernel, bool detectCycles)
    : params_(params), mode_(mode), n_(gridHalfSize), lastRow_(lastRow), kernel_(kernel),
      detectCycles_(detectCycles), lambda_(transcendentalLambda())
{
    rowValues_.reserve(rows());
    try {
        for (int j = -n_; j <= lastRow_; ++j) {
            const double b = gridOffset(j, params_.w, n_);
            rowValues_.push_back(mode_ == RenderMode::Julia ? b : checkedResult(params_.y + b));
        }
    } catch (...) {
        // Every column meets this error at the same row, after its own samples.
        rowError_ = std::current_exception();
    }
    usableRows_ = static_cast<int>(rowValues_.size());
}

void ColumnFrame::compute(int i, ComputedColumn &out) const
{
    out.counts.resize(rows());
    out.samples = 0;
    out.error = nullptr;
    out.failedBeforeProgress = false;

    double a, cr;
    try {
        a = gridOffset(i, params_.w, n_);
        cr = mode_ == RenderMode::Julia ? params_.x : checkedResult(params_.x + a);
    } catch (...) {
        out.error = std::current_exception();
        out.failedBeforeProgress = true;
        return;
    }

    if (mode_ == RenderMode::Transcendental)
        computeExponential(cr, out);
    else
        computeQuadratic(i, a, cr, out);
    if (!out.error && usableRows_ < rows())
        out.error = rowError_;
}

void ColumnFrame::computeQuadratic(int i, double a, double cr, ComputedColumn &out) const
{
    QuadraticColumn column;
    column.rows = rowValues_.data();
    column.count = usableRows_;
    column.limit = params_.IterationLimit;
    column.detectCycles = detectCycles_;
    if (mode_ == RenderMode::Julia) {
        column.re = a;
        column.rowsAreStartIm = true;
        column.cr = params_.x;
        column.ci = params_.y;
    } else {
        column.cr = cr;
    }
    // The vector kernels' cycle check runs where it is likely to pay.
    int repeats = 0;
    const bool hinted = vectorCycleCheckRuns(kernel_, column);
    if (hinted) {
        column.detectCycles = cycleCheckHint_.worthChecking(i);
        column.repeatsFound = &repeats;
    }
    const bool finished = quadraticColumnCounts(kernel_, column, out.counts.data());
    if (hinted && column.detectCycles)
        cycleCheckHint_.noteChecked(repeats);
    if (finished) {
        out.samples = usableRows_;
        return;
    }
    // Some sample overflowed: the plain loop finds which one, and raises its
    // error (a cycle check never hides one: a repeating orbit cannot fail).
    try {
        for (int r = 0; r < usableRows_; ++r) {
            out.counts[r] = plainSampleCount(column, r);
            out.samples = r + 1;
        }
    } catch (...) {
        out.error = std::current_exception();
    }
}

void ColumnFrame::computeExponential(double cr, ComputedColumn &out) const
{
    try {
        for (int r = 0; r < usableRows_; ++r) {
            out.counts[r] = detectCycles_
                ? exponentialEscapeCountDetectingCycles(cr, rowValues_[r], lambda_,
                                                        params_.IterationLimit)
                : exponentialEscapeCount(cr, rowValues_[r], lambda_, params_.IterationLimit);
            out.samples = r + 1;
        }
    } catch (...) {
        out.error = std::current_exception();
    }
}
