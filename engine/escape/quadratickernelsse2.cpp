// SSE2 is part of every x86-64 CPU: no instruction-set region needed.
#include "vectorkernels.h"

#if defined(__x86_64__)

#include <cstdint>
#include <type_traits>
#include <emmintrin.h>

#include "quadratickernelloop.h"

namespace {

// Adapts SSE2 double-precision intrinsics to the operations QuadraticLanes calls, so its
// arithmetic runs two samples per register.
struct Sse2 {
    using Reg = __m128d;
    using Mask = __m128d;
    // Two doubles per 128-bit register, which sizes QuadraticLanes' lane arrays.
    static constexpr int kLanes = 2;
    static Reg load(const double *p) { return _mm_load_pd(p); }
    static void store(double *p, Reg a) { _mm_store_pd(p, a); }
    static Reg broadcast(double a) { return _mm_set1_pd(a); }
    static Reg add(Reg a, Reg b) { return _mm_add_pd(a, b); }
    static Reg sub(Reg a, Reg b) { return _mm_sub_pd(a, b); }
    static Reg mul(Reg a, Reg b) { return _mm_mul_pd(a, b); }
    static Mask atLeast(Reg a, Reg b) { return _mm_cmpge_pd(a, b); }
    static Mask equal(Reg a, Reg b) { return _mm_cmpeq_pd(a, b); }
    static Mask either(Mask a, Mask b) { return _mm_or_pd(a, b); }
    static Mask both(Mask a, Mask b) { return _mm_and_pd(a, b); }
    // One bit per lane, lane 0 in bit 0, so any nonzero result means some lane's comparison held.
    static int bits(Mask a) { return _mm_movemask_pd(a); }
};

} // namespace

bool quadraticColumnCountsSse2(const QuadraticColumn &column, std::int32_t *counts)
{
    // Both instantiations keep four vectors, eight samples, in flight. The result is false when a
    // sample left the double range, and true once every sample of the column is counted.
    return vectorCycleCheckPays(column)
        ? QuadraticLanes<Sse2, 4, true>(column, counts).run()
        : QuadraticLanes<Sse2, 4, false>(column, counts).run();
}

#endif
