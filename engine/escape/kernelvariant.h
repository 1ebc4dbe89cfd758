#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// How the quadratic maps' escape loop is run. Every variant gives the same
// counts; they differ only in how many samples are in flight at once. Each
// runs wherever the next one does.
enum class KernelVariant { Plain, Sse2, Avx2, Avx512 };

const char *kernelVariantName(KernelVariant variant);
// The variant of that name ("plain", "sse2", "avx2", "avx512"), if any.
std::optional<KernelVariant> kernelVariantNamed(const char *name);

// What the CPU reports (CPUID) and which register state the system saves on
// a thread switch (XCR0): a vector kernel runs only where both allow it.
struct CpuFeatures {
    bool osxsave = false;  // the system manages the extended state; XCR0 is readable
    bool avx = false;
    bool avx2 = false;
    bool avx512f = false;
    std::uint64_t xcr0 = 0;  // bit 1 SSE, 2 AVX, 5 to 7 the AVX-512 state
};
CpuFeatures cpuFeatures();  // of this CPU and system
bool kernelVariantRuns(KernelVariant variant, const CpuFeatures &cpu);

bool kernelVariantSupported(KernelVariant variant);
// The fastest variant this CPU runs, or a slower one when the environment
// variable DEDAREZAVA_KERNEL names it; a name that the CPU cannot run, or no
// variant's name, changes nothing.
KernelVariant bestKernelVariant();
// best, or the variant named if it is slower.
KernelVariant cappedKernelVariant(KernelVariant best, const char *name);
// Every variant this CPU runs, plain first.
std::vector<KernelVariant> supportedKernelVariants();

// Clears the upper halves of the vector registers on CPUs with AVX. Painting
// code can leave them dirty, and then every SSE instruction of the C
// library's exp/sin/cos pays a transition penalty (an order of magnitude).
void clearUpperVectorState();
