#pragma once

#include <optional>
#include <vector>

// How the quadratic maps' escape loop is run. Every variant gives the same
// counts; they differ only in how many samples are in flight at once. Each
// runs wherever the next one does.
enum class KernelVariant { Plain, Sse2, Avx2, Avx512 };

const char *kernelVariantName(KernelVariant variant);
// The variant of that name ("plain", "sse2", "avx2", "avx512"), if any.
std::optional<KernelVariant> kernelVariantNamed(const char *name);

// The fastest variant this CPU runs.
KernelVariant bestKernelVariant();
// best, or the variant named if it is slower: a name that the CPU cannot
// run, or no variant's name, changes nothing.
KernelVariant cappedKernelVariant(KernelVariant best, const char *name);
// Every variant this CPU runs, plain first.
std::vector<KernelVariant> supportedKernelVariants();
