#pragma once

#include "kernelvariant.h"
#include "quadraticcolumn.h"

#include <cstdint>

// The escape count of every sample of the column or run, as
// quadraticEscapeCount gives it, into counts[0 ... samples() - 1] (column by
// column, each bottom row first). Returns false when some sample's
// loop met a value beyond the double range: the plain loop then has to be
// run to find which sample raises the error, and counts are not usable.
// A variant asked of a CPU without it runs the widest one below it that the
// CPU has.
bool quadraticColumnCounts(KernelVariant variant, const QuadraticColumn &column,
                           std::int32_t *counts);

// Whether the column runs in a vector kernel with its cycle check.
inline bool vectorCycleCheckRuns(KernelVariant variant, const QuadraticColumn &column)
{
#if defined(__x86_64__)
    return variant != KernelVariant::Plain && vectorCycleCheckPays(column);
#else
    (void)variant;
    (void)column;
    return false;
#endif
}

