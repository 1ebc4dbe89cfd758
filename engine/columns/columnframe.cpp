#include "columnframe.h"

#include "escape.h"
#include "quadratickernel.h"

#include <algorithm>

namespace {

// (i * w) / N with the product rounded first; an offset beyond the double
// range is an overflow like any other.
double gridOffset(int index, double w, int n)
{
    return checkedResult((static_cast<double>(index) * w) / n);
}

// A run's counts, column after column, before they go to their columns;
// one buffer for each thread, kept between runs.
std::vector<std::int32_t> &runCounts()
{
    thread_local std::vector<std::int32_t> counts;
    return counts;
}

// Whether the vector kernels can run the loop.
bool hasVectorKernels(EscapeLoop loop)
{
    switch (loop) {
    case EscapeLoop::QuadraticConstant:
    case EscapeLoop::QuadraticStart:
        return true;
    case EscapeLoop::Exponential:
        return false;
    }
    return false;
}

} // namespace

std::vector<int> SampleGrid::rowsFrom(int halfRows, int lastRow)
{
    std::vector<int> rows;
    rows.reserve(std::size_t(std::max(lastRow + halfRows + 1, 0)));
    for (int j = -halfRows; j <= lastRow; ++j)
        rows.push_back(j);
    return rows;
}

ColumnFrame::ColumnFrame(const ViewParameters &params, EscapeLoop loop, const SampleGrid &grid,
                         KernelVariant kernel, bool detectCycles)
    : params_(params), loop_(loop), gridIsStart_(viewIsConstant(loop)), grid_(grid),
      kernel_(kernel), detectCycles_(detectCycles), lambda_(exponentialLambda())
{
    rowValues_.reserve(rows());
    try {
        for (const int j : grid_.rows) {
            const double b = gridOffset(j, params_.w, grid_.n);
            rowValues_.push_back(gridIsStart_ ? b : checkedResult(params_.y + b));
        }
    } catch (...) {
        // Every column meets this error at the same row, after its own samples.
        rowError_ = std::current_exception();
    }
    usableRows_ = static_cast<int>(rowValues_.size());
    // Some 1600 samples a run: in the window's 201 rows, runs of 8 columns,
    // and single columns from 1600 rows on. At most 8, so that a coarse
    // render still has runs enough for every thread. Below a limit of 512 a
    // column's tail is short, and runs would only spread the lanes' stops
    // over more steps, each of which then leaves the loop.
    if (hasVectorKernels(loop_) && kernel_ != KernelVariant::Plain
        && params_.iterationLimit >= 512) {
        constexpr int kRunSamples = 1600;
        constexpr int kLongestRun = 8;
        runLength_ = std::clamp((kRunSamples + rows() - 1) / rows(), 1, kLongestRun);
    }
}

void ColumnFrame::compute(int i, int n, ComputedColumn *out) const
{
    for (int q = 0; q < n; ++q) {
        out[q].counts.resize(rows());
        out[q].samples = 0;
        out[q].error = nullptr;
        out[q].failedBeforeProgress = false;
    }
    // re (start) or cr (constant) of each column, up to one that fails.
    double values[kMaxRun];
    int usable = n;
    for (int q = 0; q < n; ++q) {
        try {
            const double a = gridOffset(grid_.columnIndex(i + q), params_.w, grid_.n);
            values[q] = gridIsStart_ ? a : checkedResult(params_.x + a);
        } catch (...) {
            for (int r = q; r < n; ++r) {
                out[r].error = std::current_exception();
                out[r].failedBeforeProgress = true;
            }
            usable = q;
            break;
        }
    }
    switch (loop_) {
    case EscapeLoop::QuadraticConstant:
    case EscapeLoop::QuadraticStart:
        if (usable > 0)
            computeQuadraticRun(i, usable, values, out);
        break;
    case EscapeLoop::Exponential:
        for (int q = 0; q < usable; ++q)
            computeExponential(values[q], out[q]);
        break;
    }
    for (int q = 0; q < usable; ++q)
        if (!out[q].error && usableRows_ < rows())
            out[q].error = rowError_;
}

void ColumnFrame::computeQuadraticRun(int i, int n, const double *values,
                                      ComputedColumn *out) const
{
    const bool start = gridIsStart_;
    if (n == 1) {
        computeQuadratic(i, start ? values[0] : 0.0, start ? params_.x : values[0], out[0]);
        return;
    }
    QuadraticColumn run;
    run.rows = rowValues_.data();
    run.count = usableRows_;
    run.limit = params_.iterationLimit;
    run.detectCycles = detectCycles_;
    run.columnValues = values;
    run.columns = n;
    if (start) {
        run.rowsAreStartIm = true;
        run.cr = params_.x;
        run.ci = params_.y;
    }
    int repeats = 0;
    const bool hinted = vectorCycleCheckRuns(kernel_, run);
    if (hinted) {
        run.detectCycles = cycleCheckHint_.worthChecking(i, n);
        run.repeatsFound = &repeats;
    }
    std::vector<std::int32_t> &counts = runCounts();
    counts.resize(run.samples());
    const bool finished = quadraticColumnCounts(kernel_, run, counts.data());
    if (hinted && run.detectCycles)
        cycleCheckHint_.noteChecked(repeats);
    if (!finished) {
        // Some sample overflowed: each column on its own finds out where.
        for (int q = 0; q < n; ++q)
            computeQuadratic(i + q, start ? values[q] : 0.0, start ? params_.x : values[q], out[q]);
        return;
    }
    for (int q = 0; q < n; ++q) {
        std::copy_n(counts.begin() + q * usableRows_, usableRows_, out[q].counts.begin());
        out[q].samples = usableRows_;
    }
}

void ColumnFrame::computeQuadratic(int i, double a, double cr, ComputedColumn &out) const
{
    QuadraticColumn column;
    column.rows = rowValues_.data();
    column.count = usableRows_;
    column.limit = params_.iterationLimit;
    column.detectCycles = detectCycles_;
    if (gridIsStart_) {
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
        column.detectCycles = cycleCheckHint_.worthChecking(i, 1);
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
                                                        params_.iterationLimit)
                : exponentialEscapeCount(cr, rowValues_[r], lambda_, params_.iterationLimit);
            out.samples = r + 1;
        }
    } catch (...) {
        out.error = std::current_exception();
    }
}
