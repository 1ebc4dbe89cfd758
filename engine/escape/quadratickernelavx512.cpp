// Compiled for AVX-512F in a region of its own, chosen at run time only on
// CPUs that have it and systems that save its registers. Nothing here asks
// for fused multiply-add and -ffp-contract=off forbids making one, so every
// operation is rounded on its own as in the plain loop. The comparisons give
// mask registers, whose bits are the lanes' bits as they stand.
#include "vectorkernels.h"

#if defined(__x86_64__)

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f")
#endif

#include "quadratickernelloop.h"
#include "quadraticheldloop.h"

namespace {

// The lanes' samples and starts as 64-bit vectors: a scatter writes the
// ended lanes' counts and an expansion numbers the new samples, with no
// branch on which lanes they are. (Every lane masked in, rather than the
// unmasked forms, which trip a false warning of GCC 12.)
struct Avx512LaneBook {
    using Ints = __m512i;
    static Ints load(const std::int64_t *p) { return _mm512_load_si512(p); }
    static void store(std::int64_t *p, Ints a) { _mm512_store_si512(p, a); }

    static void assign(int filled, int parked, std::int64_t *start, std::int64_t *sample,
                       std::int64_t first, std::int64_t step)
    {
        const Ints numbers =
            _mm512_add_epi64(_mm512_set1_epi64(first), _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0));
        Ints s = _mm512_mask_expand_epi64(load(sample), static_cast<__mmask8>(filled), numbers);
        s = _mm512_mask_mov_epi64(s, static_cast<__mmask8>(parked), _mm512_set1_epi64(-1));
        store(sample, s);
        store(start, _mm512_mask_mov_epi64(load(start), static_cast<__mmask8>(filled),
                                           _mm512_set1_epi64(step)));
    }
    static int startedAt(int lanes, const std::int64_t *start, std::int64_t step)
    {
        return _mm512_mask_cmpeq_epi64_mask(static_cast<__mmask8>(lanes), load(start),
                                            _mm512_set1_epi64(step));
    }
    // The steps that held lanes have taken, two vectors' lanes in one: 32-bit
    // lanes 0-7 for the first vector of a pair, 8-15 for the second, so that
    // one masked addition counts both.
    using Counts = __m512i;
    // The steps each lane of one vector (half 0 or 1 of the pair) has taken
    // since its start.
    static Counts setStepsTaken(Counts k, int half, const std::int64_t *start, std::int64_t step)
    {
        const __m256i taken = _mm512_maskz_cvtepi64_epi32(
            0xff, _mm512_sub_epi64(_mm512_set1_epi64(step), load(start)));
        return half == 0 ? _mm512_mask_inserti64x4(k, 0xff, k, taken, 0)
                         : _mm512_mask_inserti64x4(k, 0xff, k, taken, 1);
    }
    // One more step in the given lanes of both vectors.
    static Counts countStep(__mmask8 first, __mmask8 second, Counts k)
    {
        return _mm512_mask_add_epi32(k, _mm512_kunpackb(second, first), k, _mm512_set1_epi32(1));
    }
    static Counts restart(int lanes, int half, Counts k)
    {
        return _mm512_mask_mov_epi32(k, static_cast<__mmask16>(lanes << (8 * half)),
                                     _mm512_setzero_si512());
    }
    // The counts of one vector's ended lanes: the steps taken in the escaped
    // ones, other in the rest.
    static void writeCounts(int ended, int escaped, Counts k, int half, const std::int64_t *sample,
                            std::int32_t other, std::int32_t *counts)
    {
        const Counts c = _mm512_mask_blend_epi32(static_cast<__mmask16>(escaped << (8 * half)),
                                                 _mm512_set1_epi32(other), k);
        const __m256i own = half == 0 ? _mm512_maskz_extracti64x4_epi64(0xf, c, 0)
                                      : _mm512_maskz_extracti64x4_epi64(0xf, c, 1);
        _mm512_mask_i64scatter_epi32(counts, static_cast<__mmask8>(ended), load(sample), own, 4);
    }
    // Only when a lane reaches its limit: seldom enough for lane by lane.
    static std::int64_t earliestStart(int lanes, const std::int64_t *start)
    {
        std::int64_t e = INT64_MAX;
        for (int m = lanes; m != 0; m &= m - 1)
            e = std::min(e, start[__builtin_ctz(m)]);
        return e;
    }
};

struct Avx512 {
    using Reg = __m512d;
    using Mask = __mmask8;
    static constexpr int kLanes = 8;
    // Holds lanes that stopped until several wait, and refills them in the
    // registers: masked arithmetic costs no more than plain, and leaving the
    // loop as often as a lane stops would cost more than the steps themselves.
    static constexpr bool kHoldStopped = true;
    using LaneBook = Avx512LaneBook;
    static Reg load(const double *p) { return _mm512_load_pd(p); }
    static void store(double *p, Reg a) { _mm512_store_pd(p, a); }
    static Reg broadcast(double a) { return _mm512_set1_pd(a); }
    static Reg add(Reg a, Reg b) { return _mm512_add_pd(a, b); }
    static Reg sub(Reg a, Reg b) { return _mm512_sub_pd(a, b); }
    static Reg mul(Reg a, Reg b) { return _mm512_mul_pd(a, b); }
    static Mask atLeast(Reg a, Reg b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
    static Mask equal(Reg a, Reg b) { return _mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ); }
    static Mask either(Mask a, Mask b) { return static_cast<Mask>(a | b); }
    static Mask both(Mask a, Mask b) { return static_cast<Mask>(a & b); }
    static int bits(Mask a) { return a; }
    // a + b in the given lanes, keep in the others.
    static Reg addIn(Mask lanes, Reg keep, Reg a, Reg b)
    {
        return _mm512_mask_add_pd(keep, lanes, a, b);
    }
    // Of the given lanes, those where a is not at least b (a NaN is not).
    static Mask belowIn(Mask lanes, Reg a, Reg b)
    {
        return _mm512_mask_cmp_pd_mask(lanes, a, b, _CMP_NGE_UQ);
    }
    // Of the given lanes, those where a and b have the same bits.
    static Mask sameBitsIn(Mask lanes, Reg a, Reg b)
    {
        return _mm512_mask_cmpeq_epi64_mask(lanes, _mm512_castpd_si512(a), _mm512_castpd_si512(b));
    }
    static int laneCount(int lanes) { return __builtin_popcount(lanes); }

    // Not below infinity in magnitude: an infinity or a NaN.
    static int notFinite(Reg a)
    {
        return _mm512_cmp_pd_mask(_mm512_abs_pd(a), _mm512_set1_pd(__builtin_inf()),
                                  _CMP_NLT_UQ);
    }
    // b in the given lanes, a in the others.
    static Reg select(int lanes, Reg a, Reg b)
    {
        return _mm512_mask_blend_pd(static_cast<Mask>(lanes), a, b);
    }
    // a in the given lanes, zero in the others.
    static Reg keep(int lanes, Reg a) { return _mm512_maskz_mov_pd(static_cast<Mask>(lanes), a); }
    // p[0], p[1], ... into the given lanes in order; reads only as many.
    static Reg expandLoad(int lanes, const double *p)
    {
        return _mm512_maskz_expandloadu_pd(static_cast<Mask>(lanes), p);
    }
};

} // namespace

bool quadraticColumnCountsAvx512(const QuadraticColumn &column, std::int32_t *counts)
{
    return vectorCycleCheckPays(column)
        ? QuadraticLanes<Avx512, 4, true>(column, counts).run()
        : QuadraticLanes<Avx512, 4, false>(column, counts).run();
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
