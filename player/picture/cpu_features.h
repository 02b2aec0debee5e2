#pragma once
// What the processor can run beyond the build's baseline, asked once. Pixel loops that have a
// build of their own for AVX2 choose by cpu_has_avx2(); the bits they give are the same either
// way, which the tests check by turning those builds off.

#include <atomic>

inline bool processor_has_avx2() {
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

// Whether the AVX2 builds may be chosen (on unless a test turns them off).
inline std::atomic<bool>& avx2_builds_allowed() {
    static std::atomic<bool> allowed{true};
    return allowed;
}

// Whether the loops take their AVX2 builds: the processor has it and they are not turned off.
inline bool cpu_has_avx2() {
    return processor_has_avx2() && avx2_builds_allowed().load(std::memory_order_relaxed);
}
