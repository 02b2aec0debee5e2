#pragma once
// Row kernels of the picture engine: one row of n 32-bit pixels at a time, inlined into the
// rectangle loops. Tiles are often only one or two pixels wide, so the copies handle short rows
// with a few word moves of their own instead of calling the library once per row.

#include <cstdint>
#include <cstring>

// Copies n words; the rows may overlap, as with memmove (every short form loads before it
// stores).
inline void copy_row(uint32_t* d, const uint32_t* s, int32_t n) {
    if (n <= 2) {
        if (n == 2) {
            uint64_t a;
            std::memcpy(&a, s, 8);
            std::memcpy(d, &a, 8);
        } else if (n == 1) {
            d[0] = s[0];
        }
        return;
    }
    if (n <= 4) {
        uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + n - 2, 8);
        std::memcpy(d, &a, 8);
        std::memcpy(d + n - 2, &b, 8);
        return;
    }
    if (n <= 8) {
        uint64_t a[2], b[2];
        std::memcpy(a, s, 16);
        std::memcpy(b, s + n - 4, 16);
        std::memcpy(d, a, 16);
        std::memcpy(d + n - 4, b, 16);
        return;
    }
    std::memmove(d, s, static_cast<size_t>(n) * 4);
}

// The 50 % blend, per channel ⌊s/2⌋ + ⌈d/2⌉, three channels at once.
inline uint32_t average_pixel(uint32_t s, uint32_t d) {
    return ((s >> 1) & 0x7F7F7F) + ((d >> 1) & 0x7F7F7F) + (d & 0x010101);
}

// d ← average(s, d) over n words, left to right. The rows must not overlap unless d == s.
inline void average_row(uint32_t* d, const uint32_t* s, int32_t n) {
    for (int32_t x = 0; x < n; ++x)
        d[x] = average_pixel(s[x], d[x]);
}
