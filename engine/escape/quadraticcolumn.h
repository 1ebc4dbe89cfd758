#pragma once

#include "escape.h"

#include <cstdint>

// One column of quadratic-map samples: sample s starts at z = (re, im) with
// constant (cr, ci), except that rows[s] replaces im (Julia: the start's
// imaginary part) or ci (Mandelbrot: the constant's).
//
// Or a run of such columns side by side, which share the rows: column c
// (from 0) then takes columnValues[c] for re (Julia) or cr (Mandelbrot), and
// its counts follow those of the columns before it. A vector kernel keeps
// its lanes full across the columns' ends, where a single column would leave
// them idle behind its last long samples.
struct QuadraticColumn {
    double re = 0.0;
    double im = 0.0;
    double cr = 0.0;
    double ci = 0.0;
    const double *rows = nullptr;
    bool rowsAreStartIm = false;
    int count = 0;  // rows, that is samples per column
    std::int32_t limit = 0;
    // End a sample whose orbit repeats exactly (the same counts, sooner).
    bool detectCycles = true;
    // If set, a vector kernel's cycle check adds the samples it ended here.
    int *repeatsFound = nullptr;
    const double *columnValues = nullptr;  // the run's; none: one column
    int columns = 1;

    int samples() const { return count * columns; }
    // re (Julia) or cr (Mandelbrot) of column c.
    double columnValue(int c) const
    {
        return columnValues ? columnValues[c] : rowsAreStartIm ? re : cr;
    }
};

// Sample s of the column or run by the plain loop, with or without cycle
// detection as the column asks; raises its floating-point error.
inline std::int32_t plainSampleCount(const QuadraticColumn &column, int s)
{
    const double row = column.rows[s % column.count];
    const double value = column.columnValue(s / column.count);
    const bool startIm = column.rowsAreStartIm;
    const double re = startIm ? value : column.re;
    const double im = startIm ? row : column.im;
    const double cr = startIm ? column.cr : value;
    const double ci = startIm ? column.ci : row;
    return column.detectCycles
        ? quadraticEscapeCountDetectingCycles(re, im, cr, ci, column.limit)
        : quadraticEscapeCount(re, im, cr, ci, column.limit);
}

// The vector kernels save every lane's state every kVectorCycleSaveEvery
// steps, and below a limit of twice that so few samples could end sooner
// that they run without the check.
constexpr std::int64_t kVectorCycleSaveEvery = 64;
inline bool vectorCycleCheckPays(const QuadraticColumn &column)
{
    return column.detectCycles && column.limit >= 2 * kVectorCycleSaveEvery;
}
