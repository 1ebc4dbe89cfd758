// Compiled for AVX2 in a region of its own, chosen at run time only on CPUs
// that have it. AVX2 does not bring FMA with it, and -ffp-contract=off holds
// anyway, so every operation is rounded on its own as in the plain loop.
#include "vectorkernels.h"

#if defined(__x86_64__)

#include <cstdint>
#include <type_traits>
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "quadratickernelloop.h"

namespace {

struct Avx2 {
    using Reg = __m256d;
    using Mask = __m256d;
    static constexpr int kLanes = 4;
    static Reg load(const double *p) { return _mm256_load_pd(p); }
    static void store(double *p, Reg a) { _mm256_store_pd(p, a); }
    static Reg broadcast(double a) { return _mm256_set1_pd(a); }
    static Reg add(Reg a, Reg b) { return _mm256_add_pd(a, b); }
    static Reg sub(Reg a, Reg b) { return _mm256_sub_pd(a, b); }
    static Reg mul(Reg a, Reg b) { return _mm256_mul_pd(a, b); }
    static Mask atLeast(Reg a, Reg b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    static Mask equal(Reg a, Reg b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    static Mask either(Mask a, Mask b) { return _mm256_or_pd(a, b); }
    static Mask both(Mask a, Mask b) { return _mm256_and_pd(a, b); }
    static int bits(Mask a) { return _mm256_movemask_pd(a); }
};

} // namespace

bool quadraticColumnCountsAvx2(const QuadraticColumn &column, std::int32_t *counts)
{
    return vectorCycleCheckPays(column)
        ? QuadraticLanes<Avx2, 3, true>(column, counts).run()
        : QuadraticLanes<Avx2, 3, false>(column, counts).run();
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
