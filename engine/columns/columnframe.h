#pragma once

#include "cyclecheckhint.h"
#include "kernelvariant.h"
#include "viewparameters.h"

#include <cstdint>
#include <exception>
#include <vector>

// The escape counts of one column, and where its arithmetic stopped if it
// raised an error.
struct ComputedColumn {
    std::vector<std::int32_t> counts;
    int samples = 0;  // counts[0 ... samples - 1], bottom row first
    std::exception_ptr error;  // raised after those samples, if set
    bool failedBeforeProgress = false;  // raised by the column's own offset
};

// Which samples a render computes. A sample's offset from the view's
// centre is (index x w) / N, N the same on both axes, so that the picture's
// shorter side spans 2w and the longer one reaches further at the same
// spacing.
struct SampleGrid {
    int n;            // N
    int halfColumns;  // columns i from -halfColumns to halfColumns
    // The row indices of every column, in the order they are computed: a
    // whole render's from the bottom up, or those a band of the picture shows.
    std::vector<int> rows;
    // Column i's index is columnStep x i + columnShift: a supersampled
    // render's sub-samples take every second point of a grid of twice their
    // divisor, shifted so that they are centred on their pixel.
    int columnStep = 1;
    int columnShift = 0;

    int columnIndex(int i) const { return columnStep * i + columnShift; }

    // Rows from -halfRows up to lastRow.
    static std::vector<int> rowsFrom(int halfRows, int lastRow);
};

// Everything a column's arithmetic reads, fixed for one render. Safe to read
// from several threads at once.
class ColumnFrame {
public:
    static constexpr int kMaxRun = 8;

    // Works out the rows' offsets, which every column shares, on the calling
    // thread.
    ColumnFrame(const ViewParameters &params, EscapeLoop loop, const SampleGrid &grid,
                KernelVariant kernel, bool detectCycles);

    int columns() const { return 2 * grid_.halfColumns + 1; }
    int rows() const { return int(grid_.rows.size()); }
    // How many neighbouring columns are best computed together: a vector
    // kernel given a run of short columns keeps its lanes busy across their
    // ends.
    int runLength() const { return runLength_; }

    // Column i (from -halfColumns), as the plain loop would compute it sample by sample:
    // the same counts, and an error at the same sample with the same message.
    void compute(int i, ComputedColumn &out) const { compute(i, 1, &out); }
    // Columns i ... i + n - 1 into out[0 ... n - 1], each as above. Once a
    // column has failed before its progress step, the later ones are not
    // computed and fail the same way.
    void compute(int i, int n, ComputedColumn *out) const;

private:
    bool quadraticOffsets(int i, int n, ComputedColumn *out, double *values) const;
    void computeQuadraticRun(int i, int n, const double *values, ComputedColumn *out) const;
    void computeQuadratic(int i, double a, double cr, ComputedColumn &out) const;
    void computeExponential(double cr, ComputedColumn &out) const;

    ViewParameters params_;
    EscapeLoop loop_;
    bool gridIsStart_;
    SampleGrid grid_;
    KernelVariant kernel_;
    bool detectCycles_;
    mutable CycleCheckHint cycleCheckHint_;
    double lambda_;
    // Per row of the grid: b (the grid is the orbit's start) or y + b (the map's
    // constant), up to the first row whose offset raised rowError_.
    std::vector<double> rowValues_;
    int usableRows_ = 0;
    std::exception_ptr rowError_;
    int runLength_ = 1;
};
