#pragma once

#include <vector>

// How the quadratic maps' escape loop is run. Every variant gives the same
// counts; they differ only in how many samples are in flight at once.
enum class KernelVariant { Plain, Sse2, Avx2 };

const char *kernelVariantName(KernelVariant variant);
bool kernelVariantSupported(KernelVariant variant);
// The fastest variant this CPU runs.
KernelVariant bestKernelVariant();
// Every variant this CPU runs, plain first.
std::vector<KernelVariant> supportedKernelVariants();

// Clears the upper halves of the vector registers on CPUs with AVX. Painting
// code can leave them dirty, and then every SSE instruction of the C
// library's exp/sin/cos pays a transition penalty (an order of magnitude).
void clearUpperVectorState();
