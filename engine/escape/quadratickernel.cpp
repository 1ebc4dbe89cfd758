// The run-time choice among the quadratic maps' kernels, and the plain loop
// that serves where no vector kernel runs.
#include "quadratickernel.h"
#include "vectorkernels.h"

namespace {

bool plainColumnCounts(const QuadraticColumn &column, std::int32_t *counts)
{
    try {
        for (int s = 0; s < column.samples(); ++s)
            counts[s] = plainSampleCount(column, s);
    } catch (const FloatingPointError &) {
        return false;
    }
    return true;
}

} // namespace

bool quadraticColumnCounts(KernelVariant variant, const QuadraticColumn &column,
                           std::int32_t *counts)
{
    // Not one step is taken below a limit of 1, so nothing can fail.
    if (column.limit < 1) {
        for (int s = 0; s < column.samples(); ++s)
            counts[s] = 1;
        return true;
    }
#if defined(__x86_64__)
    // A variant the CPU lacks runs as the widest one below it that it has.
    if (variant == KernelVariant::Avx512 && kernelVariantSupported(KernelVariant::Avx512))
        return quadraticColumnCountsAvx512(column, counts);
    if (variant >= KernelVariant::Avx2 && kernelVariantSupported(KernelVariant::Avx2))
        return quadraticColumnCountsAvx2(column, counts);
    if (variant >= KernelVariant::Sse2)
        return quadraticColumnCountsSse2(column, counts);
#else
    (void)variant;
#endif
    return plainColumnCounts(column, counts);
}
