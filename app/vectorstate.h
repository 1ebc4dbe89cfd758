#pragma once

// Painting can leave the upper halves of the vector registers dirty (wide
// loads in the drawing and copying routines). On some CPUs every later
// plain SSE instruction then pays for it, which slows the C library's exp,
// sin and cos several times over; vzeroupper ends that state. Only CPUs with
// AVX have the instruction, or the state.
inline void clearUpperVectorState()
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx"))
        asm volatile("vzeroupper" ::: "memory");
#endif
}
