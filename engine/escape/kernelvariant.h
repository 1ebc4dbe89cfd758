#pragma once

#include "kernelchoice.h"
#include "vectorstate.h"

#include <cstdint>

// What the CPU reports (CPUID) and which register state the system saves on
// a thread switch (XCR0): a vector kernel runs only where both allow it.
struct CpuFeatures {
    bool osxsave = false;  // the system manages the extended state; XCR0 is readable
    bool avx = false;
    bool avx2 = false;
    bool avx512f = false;
    std::uint64_t xcr0 = 0;  // bit 1 SSE, 2 AVX, 5 to 7 the AVX-512 state
};
bool kernelVariantRuns(KernelVariant variant, const CpuFeatures &cpu);

bool kernelVariantSupported(KernelVariant variant);
