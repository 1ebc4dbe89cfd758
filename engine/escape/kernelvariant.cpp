/*
 * Picks which escape-kernel instruction set this CPU can run, and maps variants to and from their
 * names. CPUID and XCR0 are read once into a cached CpuFeatures. kernelVariantRuns judges a
 * variant against such a record, and the other functions apply it to this CPU: bestKernelVariant
 * keeps the widest variant, cappedKernelVariant lowers a choice to a named one, and
 * clearUpperVectorState clears the upper vector halves only where AVX state is saved.
 */
#include "kernelvariant.h"

#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

// Listed narrowest first: bestKernelVariant keeps the last supported entry, so this order makes it
// the widest.
constexpr KernelVariant kAllVariants[] = {KernelVariant::Plain, KernelVariant::Sse2,
                                          KernelVariant::Avx2, KernelVariant::Avx512};

#if defined(__x86_64__)
CpuFeatures readCpuFeatures()
{
    CpuFeatures f;
    unsigned a, b, c, d;
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        f.osxsave = (c & bit_OSXSAVE) != 0;
        f.avx = (c & bit_AVX) != 0;
    }
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
        f.avx2 = (b & bit_AVX2) != 0;
        f.avx512f = (b & bit_AVX512F) != 0;
    }
    // XGETBV exists only where the system has turned OSXSAVE on.
    if (f.osxsave) {
        unsigned low, high;
        __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        f.xcr0 = (std::uint64_t{high} << 32) | low;
    }
    return f;
}

const CpuFeatures &thisCpu()
{
    // Filled on first use only; a function-local static is initialized once, even under concurrent
    // calls.
    static const CpuFeatures features = readCpuFeatures();
    return features;
}

// The SSE and AVX halves of the vector registers (XCR0 bits 1 and 2).
bool avxStateSaved(const CpuFeatures &cpu)
{
    // Both bits must be set: an XCR0 of 0x7 passes, 0x3 does not.
    return cpu.osxsave && (cpu.xcr0 & 0x6) == 0x6;
}

__attribute__((target("avx"))) void zeroUpperHalves() { _mm256_zeroupper(); }
#endif

} // namespace

const char *kernelVariantName(KernelVariant variant)
{
    switch (variant) {
    case KernelVariant::Sse2:
        return "sse2";
    case KernelVariant::Avx2:
        return "avx2";
    case KernelVariant::Avx512:
        return "avx512";
    case KernelVariant::Plain:
    default:
        return "plain";
    }
}

std::optional<KernelVariant> kernelVariantNamed(const char *name)
{
    // A null name matches nothing and gives nullopt.
    if (name)
        for (KernelVariant v : kAllVariants)
            if (std::strcmp(name, kernelVariantName(v)) == 0)
                return v;
    return std::nullopt;
}

bool kernelVariantRuns(KernelVariant variant, const CpuFeatures &cpu)
{
    switch (variant) {
    case KernelVariant::Plain:
        return true;
#if defined(__x86_64__)
    case KernelVariant::Sse2:
        return true;
    case KernelVariant::Avx2:
        return cpu.avx && cpu.avx2 && avxStateSaved(cpu);
    case KernelVariant::Avx512:
        // Also the opmask registers and both parts of the upper ZMM state
        // (XCR0 bits 5 to 7); the kernel's region may use AVX2 as well.
        return kernelVariantRuns(KernelVariant::Avx2, cpu) && cpu.avx512f
            && (cpu.xcr0 & 0xe0) == 0xe0;
#endif
    default:
        (void)cpu;
        // Off x86-64, every vector variant lands here.
        return false;
    }
}

bool kernelVariantSupported(KernelVariant variant)
{
#if defined(__x86_64__)
    return kernelVariantRuns(variant, thisCpu());
#else
    // An all-false record, so only Plain runs here.
    return kernelVariantRuns(variant, {});
#endif
}

KernelVariant cappedKernelVariant(KernelVariant best, const char *name)
{
    const std::optional<KernelVariant> named = kernelVariantNamed(name);
    // Only a lower name caps: with best Avx2, "sse2" gives Sse2, while "avx512", an unknown name
    // or null keep Avx2.
    return named && *named < best ? *named : best;
}

KernelVariant bestKernelVariant()
{
    // Computed once; later calls return the cached choice.
    static const KernelVariant best = [] {
        KernelVariant b = KernelVariant::Plain;
        for (KernelVariant v : kAllVariants)
            if (kernelVariantSupported(v))
                b = v;
        return b;
    }();
    return best;
}

std::vector<KernelVariant> supportedKernelVariants()
{
    std::vector<KernelVariant> out;
    for (KernelVariant v : kAllVariants)
        if (kernelVariantSupported(v))
            out.push_back(v);
    return out;
}

void clearUpperVectorState()
{
#if defined(__x86_64__)
    const CpuFeatures &cpu = thisCpu();
    // VZEROUPPER is an AVX instruction, so it needs both the CPU flag and the saved AVX state.
    if (cpu.avx && avxStateSaved(cpu))
        zeroUpperHalves();
#endif
}
