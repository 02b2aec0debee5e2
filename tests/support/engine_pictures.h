#pragma once
// Small pictures for the engine's tests.

#include <cstdint>
#include <vector>

#include "player/picture/picture.h"
#include "player/picture/quick_random.h"

// Every pixel a different colour, from a QuickRandom sequence.
inline Picture numbered(int32_t w, int32_t h, uint32_t seed) {
    Picture p(w, h, 0);
    for (size_t i = 0; i < p.pixel_count(); ++i)
        p.pixels[i] = quick_next32(seed) & 0xFFFFFF;
    return p;
}

inline Picture single(uint32_t colour) {
    return Picture(1, 1, colour);
}

inline std::vector<uint32_t> pixels_of(const Picture& p) {
    return std::vector<uint32_t>(p.pixels.get(), p.pixels.get() + p.pixel_count());
}

inline uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r << 16 | g << 8 | b;
}
