// Compiled for AVX-512F in a region of its own, chosen at run time only on
// CPUs that have it and systems that save its registers. Nothing here asks
// for fused multiply-add and -ffp-contract=off forbids making one, so every
// operation is rounded on its own as in the plain loop. The comparisons give
// mask registers, whose bits are the lanes' bits as they stand.
#include "quadratickernel.h"

#if defined(__x86_64__)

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

namespace {

struct Avx512 {
    using Reg = __m512d;
    using Mask = __mmask8;
    static constexpr int kLanes = 8;
    static Reg load(const double *p) { return _mm512_load_pd(p); }
    static void store(double *p, Reg a) { _mm512_store_pd(p, a); }
    static Reg broadcast(double a) { return _mm512_set1_pd(a); }
    static Reg add(Reg a, Reg b) { return _mm512_add_pd(a, b); }
    static Reg sub(Reg a, Reg b) { return _mm512_sub_pd(a, b); }
    static Reg mul(Reg a, Reg b) { return _mm512_mul_pd(a, b); }
    // Masked with every lane: the unmasked form trips a false warning of GCC 12.
    static Reg max(Reg a, Reg b) { return _mm512_maskz_max_pd(0xff, a, b); }
    static Mask atLeast(Reg a, Reg b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
    static Mask equal(Reg a, Reg b) { return _mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ); }
    static Mask either(Mask a, Mask b) { return static_cast<Mask>(a | b); }
    static Mask both(Mask a, Mask b) { return static_cast<Mask>(a & b); }
    static int bits(Mask a) { return a; }

    static int sameBits(Reg a, Reg b)
    {
        return _mm512_cmpeq_epi64_mask(_mm512_castpd_si512(a), _mm512_castpd_si512(b));
    }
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
