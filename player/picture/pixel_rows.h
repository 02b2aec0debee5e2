#pragma once
// Row kernels of the picture engine: one row of n 32-bit pixels at a time, inlined into the
// rectangle loops. Tiles are often only one or two pixels wide, so the copies handle short rows
// with a few word moves of their own instead of calling the library once per row.

#include <cstdint>
#include <cstring>

// Copies of 4 and 16 words at a time, loaded into registers before anything is stored.
struct Words2 {
    uint64_t w;
};
struct Words4 {
    uint64_t w[2];
};
template <typename Chunk>
inline Chunk load_words(const uint32_t* p) {
    Chunk c;
    std::memcpy(&c, p, sizeof c);
    return c;
}
template <typename Chunk>
inline void store_words(uint32_t* p, const Chunk& c) {
    std::memcpy(p, &c, sizeof c);
}

// Copies n words; the rows may overlap, as with memmove: every short form loads all of the row
// before it stores, from chunks that overlap in the middle.
inline void copy_row(uint32_t* d, const uint32_t* s, int32_t n) {
    if (n <= 2) {
        if (n == 2) {
            store_words(d, load_words<Words2>(s));
        } else if (n == 1) {
            d[0] = s[0];
        }
        return;
    }
    if (n <= 4) {
        const auto a = load_words<Words2>(s), b = load_words<Words2>(s + n - 2);
        store_words(d, a);
        store_words(d + n - 2, b);
        return;
    }
    if (n <= 8) {
        const auto a = load_words<Words4>(s), b = load_words<Words4>(s + n - 4);
        store_words(d, a);
        store_words(d + n - 4, b);
        return;
    }
    if (n <= 16) {
        const auto a = load_words<Words4>(s), b = load_words<Words4>(s + 4);
        const auto c = load_words<Words4>(s + n - 8), e = load_words<Words4>(s + n - 4);
        store_words(d, a);
        store_words(d + 4, b);
        store_words(d + n - 8, c);
        store_words(d + n - 4, e);
        return;
    }
    std::memmove(d, s, static_cast<size_t>(n) * 4);
}

// The 50 % blend, per channel ⌊s/2⌋ + ⌈d/2⌉, three channels at once: the halves' masks, and the
// mask of the bit each channel of d rounds up by (wider forms repeat them per pixel).
constexpr uint32_t average_halves = 0x7F7F7F, average_round = 0x010101;
inline uint32_t average_pixel(uint32_t s, uint32_t d) {
    return ((s >> 1) & average_halves) + ((d >> 1) & average_halves) + (d & average_round);
}

// d ← average(s, d) over n words, left to right. The rows must not overlap unless d == s.
inline void average_row(uint32_t* d, const uint32_t* s, int32_t n) {
    for (int32_t x = 0; x < n; ++x)
        d[x] = average_pixel(s[x], d[x]);
}
