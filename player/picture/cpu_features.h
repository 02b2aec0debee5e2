#pragma once
// What the processor can run beyond the build's baseline, asked once. Pixel loops that have a
// build of their own for AVX2 or AVX-512 choose by cpu_has_avx2() or cpu_has_avx512bw(); the
// bits they give are the same either way, which the tests check by turning those builds off.

#include <atomic>

inline bool processor_has_avx2() {
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

inline bool processor_has_avx512bw() {
#if defined(__x86_64__)
    static const bool has =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw");
    return has;
#else
    return false;
#endif
}

// Whether the AVX2 and AVX-512 builds may be chosen (on unless a test turns them off).
inline std::atomic<bool>& avx2_builds_allowed() {
    static std::atomic<bool> allowed{true};
    return allowed;
}

// Whether the AVX-512 builds may be chosen, so that a test can run the AVX2 ones where the
// processor has both.
inline std::atomic<bool>& avx512_builds_allowed() {
    static std::atomic<bool> allowed{true};
    return allowed;
}

// Whether the loops take their AVX2 builds: the processor has it and they are not turned off.
inline bool cpu_has_avx2() {
    return processor_has_avx2() && avx2_builds_allowed().load(std::memory_order_relaxed);
}

// The same for the loops built for AVX-512 (byte and word lanes, with the foundation,
// double-word and vector-length sets they come with), off whenever the AVX2 builds are.
inline bool cpu_has_avx512bw() {
    return processor_has_avx512bw() && avx512_builds_allowed().load(std::memory_order_relaxed) &&
           cpu_has_avx2();
}
