#pragma once

#include <cstdint>

// QuickRandom: the one-multiply-add generator for visual noise (tile placement, dithering, text
// art, the display test). Not an object: each user keeps its own state word and passes it in.
inline uint32_t quick_next32(uint32_t& state) {
    state = state * 1686629717u + 907633385u;
    return state;
}
inline uint32_t quick_next16(uint32_t& state) {
    return quick_next32(state) >> 16;
}
inline uint32_t quick_next8(uint32_t& state) {
    return quick_next32(state) >> 24;
}
