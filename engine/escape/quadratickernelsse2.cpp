// SSE2 is part of every x86-64 CPU: no instruction-set region needed.
#include "quadratickernel.h"

#if defined(__x86_64__)

#include <cstdint>
#include <type_traits>
#include <emmintrin.h>

#include "quadratickernelloop.h"

namespace {

struct Sse2 {
    using Reg = __m128d;
    using Mask = __m128d;
    static constexpr int kLanes = 2;
    using LaneBook = ScalarLaneBook<kLanes>;
    static Reg load(const double *p) { return _mm_load_pd(p); }
    static void store(double *p, Reg a) { _mm_store_pd(p, a); }
    static Reg broadcast(double a) { return _mm_set1_pd(a); }
    static Reg add(Reg a, Reg b) { return _mm_add_pd(a, b); }
    static Reg sub(Reg a, Reg b) { return _mm_sub_pd(a, b); }
    static Reg mul(Reg a, Reg b) { return _mm_mul_pd(a, b); }
    static Reg max(Reg a, Reg b) { return _mm_max_pd(a, b); }
    static Mask atLeast(Reg a, Reg b) { return _mm_cmpge_pd(a, b); }
    static Mask equal(Reg a, Reg b) { return _mm_cmpeq_pd(a, b); }
    static Mask either(Mask a, Mask b) { return _mm_or_pd(a, b); }
    static Mask both(Mask a, Mask b) { return _mm_and_pd(a, b); }
    static int bits(Mask a) { return _mm_movemask_pd(a); }

    // SSE2 compares 64-bit lanes as two 32-bit halves.
    static int sameBits(Reg a, Reg b)
    {
        const __m128i halves = _mm_cmpeq_epi32(_mm_castpd_si128(a), _mm_castpd_si128(b));
        const __m128i swapped = _mm_shuffle_epi32(halves, _MM_SHUFFLE(2, 3, 0, 1));
        return _mm_movemask_pd(_mm_castsi128_pd(_mm_and_si128(halves, swapped)));
    }
    // Not below infinity in magnitude: an infinity or a NaN.
    static int notFinite(Reg a)
    {
        const Reg magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), a);
        return _mm_movemask_pd(_mm_cmpnlt_pd(magnitude, _mm_set1_pd(__builtin_inf())));
    }
    static Reg laneMask(int lanes)
    {
        return _mm_castsi128_pd(_mm_set_epi64x(-((lanes >> 1) & 1), -(lanes & 1)));
    }
    // b in the given lanes, a in the others.
    static Reg select(int lanes, Reg a, Reg b)
    {
        const Reg m = laneMask(lanes);
        return _mm_or_pd(_mm_and_pd(m, b), _mm_andnot_pd(m, a));
    }
    // a in the given lanes, zero in the others.
    static Reg keep(int lanes, Reg a) { return _mm_and_pd(laneMask(lanes), a); }
    // p[0], p[1], ... into the given lanes in order; reads only as many.
    static Reg expandLoad(int lanes, const double *p)
    {
        switch (lanes) {
        case 1:
            return _mm_load_sd(p);
        case 2:
            return _mm_loadh_pd(_mm_setzero_pd(), p);
        case 3:
            return _mm_loadu_pd(p);
        default:
            return _mm_setzero_pd();
        }
    }
};

} // namespace

bool quadraticColumnCountsSse2(const QuadraticColumn &column, std::int32_t *counts)
{
    return vectorCycleCheckPays(column)
        ? QuadraticLanes<Sse2, 4, true>(column, counts).run()
        : QuadraticLanes<Sse2, 4, false>(column, counts).run();
}

#endif
