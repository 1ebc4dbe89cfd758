#pragma once

#include "quadraticcolumn.h"

#include <cstdint>

#if defined(__x86_64__)
// The vector kernels, one per instruction set, each run only where
// kernelVariantSupported says so. Their counts are quadraticColumnCounts'.
bool quadraticColumnCountsSse2(const QuadraticColumn &column, std::int32_t *counts);
bool quadraticColumnCountsAvx2(const QuadraticColumn &column, std::int32_t *counts);
bool quadraticColumnCountsAvx512(const QuadraticColumn &column, std::int32_t *counts);
#endif
