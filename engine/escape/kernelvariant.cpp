#include "kernelvariant.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__)
bool hasAvx()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return has;
}

bool hasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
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
    case KernelVariant::Plain:
    default:
        return "plain";
    }
}

bool kernelVariantSupported(KernelVariant variant)
{
    switch (variant) {
#if defined(__x86_64__)
    case KernelVariant::Sse2:
        return true;
    case KernelVariant::Avx2:
        return hasAvx2();
#endif
    case KernelVariant::Plain:
        return true;
    default:
        return false;
    }
}

KernelVariant bestKernelVariant()
{
    for (KernelVariant v : {KernelVariant::Avx2, KernelVariant::Sse2})
        if (kernelVariantSupported(v))
            return v;
    return KernelVariant::Plain;
}

std::vector<KernelVariant> supportedKernelVariants()
{
    std::vector<KernelVariant> out;
    for (KernelVariant v : {KernelVariant::Plain, KernelVariant::Sse2, KernelVariant::Avx2})
        if (kernelVariantSupported(v))
            out.push_back(v);
    return out;
}

void clearUpperVectorState()
{
#if defined(__x86_64__)
    if (hasAvx())
        zeroUpperHalves();
#endif
}
