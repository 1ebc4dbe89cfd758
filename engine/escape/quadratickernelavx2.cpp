// Compiled for AVX2 in a region of its own, chosen at run time only on CPUs
// that have it. AVX2 does not bring FMA with it, and -ffp-contract=off holds
// anyway, so every operation is rounded on its own as in the plain loop.
#include "quadratickernel.h"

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

// For each set of lanes (bit l: lane l): all ones in those lanes, and the
// 32-bit source indices that move element r of a packed load into the
// lane that is the r-th of the set.
struct LaneTables {
    alignas(32) std::int64_t masks[16][4];
    alignas(32) std::int32_t expand[16][8];
};

constexpr LaneTables makeLaneTables()
{
    LaneTables t{};
    for (int lanes = 0; lanes < 16; ++lanes) {
        int r = 0;
        for (int l = 0; l < 4; ++l) {
            const bool in = (lanes >> l) & 1;
            t.masks[lanes][l] = in ? -1 : 0;
            t.expand[lanes][2 * l] = in ? 2 * r : 0;
            t.expand[lanes][2 * l + 1] = in ? 2 * r + 1 : 1;
            r += in;
        }
    }
    return t;
}

constexpr LaneTables kLaneTables = makeLaneTables();

struct Avx2 {
    using Reg = __m256d;
    using Mask = __m256d;
    static constexpr int kLanes = 4;
    using LaneBook = ScalarLaneBook<kLanes>;
    static Reg load(const double *p) { return _mm256_load_pd(p); }
    static void store(double *p, Reg a) { _mm256_store_pd(p, a); }
    static Reg broadcast(double a) { return _mm256_set1_pd(a); }
    static Reg add(Reg a, Reg b) { return _mm256_add_pd(a, b); }
    static Reg sub(Reg a, Reg b) { return _mm256_sub_pd(a, b); }
    static Reg mul(Reg a, Reg b) { return _mm256_mul_pd(a, b); }
    static Reg max(Reg a, Reg b) { return _mm256_max_pd(a, b); }
    static Mask atLeast(Reg a, Reg b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    static Mask equal(Reg a, Reg b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    static Mask either(Mask a, Mask b) { return _mm256_or_pd(a, b); }
    static Mask both(Mask a, Mask b) { return _mm256_and_pd(a, b); }
    static int bits(Mask a) { return _mm256_movemask_pd(a); }

    static int sameBits(Reg a, Reg b)
    {
        return _mm256_movemask_pd(_mm256_castsi256_pd(
            _mm256_cmpeq_epi64(_mm256_castpd_si256(a), _mm256_castpd_si256(b))));
    }
    // Not below infinity in magnitude: an infinity or a NaN.
    static int notFinite(Reg a)
    {
        const Reg magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), a);
        return _mm256_movemask_pd(
            _mm256_cmp_pd(magnitude, _mm256_set1_pd(__builtin_inf()), _CMP_NLT_UQ));
    }
    static __m256i laneMask(int lanes)
    {
        return _mm256_load_si256(reinterpret_cast<const __m256i *>(kLaneTables.masks[lanes]));
    }
    // b in the given lanes, a in the others.
    static Reg select(int lanes, Reg a, Reg b)
    {
        return _mm256_blendv_pd(a, b, _mm256_castsi256_pd(laneMask(lanes)));
    }
    // a in the given lanes, zero in the others.
    static Reg keep(int lanes, Reg a)
    {
        return _mm256_and_pd(_mm256_castsi256_pd(laneMask(lanes)), a);
    }
    // p[0], p[1], ... into the given lanes in order: a masked load of as
    // many (it reads no further), then a permutation into place.
    static Reg expandLoad(int lanes, const double *p)
    {
        const Reg packed = _mm256_maskload_pd(p, laneMask((1 << __builtin_popcount(lanes)) - 1));
        const __m256i expand =
            _mm256_load_si256(reinterpret_cast<const __m256i *>(kLaneTables.expand[lanes]));
        return _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(packed), expand));
    }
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
