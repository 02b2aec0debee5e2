#pragma once
// What the processor can run beyond the build's baseline, asked once. Pixel loops that have a
// build of their own for AVX2 choose by this; the bits they give are the same either way.

inline bool cpu_has_avx2() {
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}
