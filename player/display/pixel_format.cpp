/*
 * Turns channel masks into shifts, packs colours with them, and fills the tables that lookup
 * reads. set_from_masks and set_default leave the tables alone, so build_tables has to run after
 * either of them before lookup gives matching pixels; until its first run the tables hold zeros.
 */
#include "player/display/pixel_format.h"

#include <algorithm>
#include <bit>

namespace {

// The green mask 0x07E0 gives low_bit 5, high_bit 10, bits 6, shift_up 5, shift_down 2 and maximum
// 63.
ChannelFormat channel_of(uint32_t mask) {
    ChannelFormat c;
    if (mask != 0) {
        c.low_bit = std::countr_zero(mask);
        c.high_bit = 31 - std::countl_zero(mask);
    }
    c.low_bit = std::clamp(c.low_bit, 0, 31);
    c.high_bit = std::clamp(c.high_bit, c.low_bit, 31);
    c.bits = std::clamp(c.high_bit - c.low_bit + 1, 1, 8);
    c.shift_up = c.low_bit;
    c.shift_down = 8 - c.bits;
    c.maximum = 255 >> c.shift_down;
    return c;
}

}  // namespace

PixelFormat::PixelFormat() : red_lookup(new uint32_t[256]()), gb_lookup(new uint32_t[65536]()) {
    set_default(32);
}

void PixelFormat::set_from_masks(int32_t bpp, uint32_t r, uint32_t g, uint32_t b) {
    bits_per_pixel = std::clamp(bpp, 16, 32);
    red_mask = r;
    green_mask = g;
    blue_mask = b;
    red = channel_of(r);
    green = channel_of(g);
    blue = channel_of(b);
}

void PixelFormat::set_default(int32_t bpp) {
    bpp = std::clamp(bpp, 16, 32);
    if (bpp == 16) {
        set_from_masks(bpp, 0xF800, 0x07E0, 0x001F);
    } else {
        set_from_masks(bpp, 0xFF0000, 0xFF00, 0xFF);
    }
}

bool PixelFormat::is_standard() const {
    if (bits_per_pixel == 16) {
        return red_mask == 0xF800 && green_mask == 0x07E0 && blue_mask == 0x001F;
    }
    return (bits_per_pixel == 24 || bits_per_pixel == 32) && red_mask == 0xFF0000 &&
           green_mask == 0xFF00 && blue_mask == 0xFF;
}

// Each channel loses its low bits and moves to its place. In 565, (255, 128, 8) becomes 31 << 11 |
// 32 << 5 | 1 = 0xFC01.
uint32_t PixelFormat::pack(uint32_t r, uint32_t g, uint32_t b) const {
    // A channel at bit 31 with fewer than 8 bits would shift a value past the word; the top
    // bits fall away as they would in a 32-bit register.
    uint64_t v = uint64_t(r >> red.shift_down) << red.shift_up |
                 uint64_t(g >> green.shift_down) << green.shift_up |
                 uint64_t(b >> blue.shift_down) << blue.shift_up;
    return uint32_t(v);
}

void PixelFormat::build_tables() {
    for (uint32_t r = 0; r < 256; ++r)
        red_lookup[r] = pack(r, 0, 0);
    uint32_t greens[256];
    uint32_t blues[256];
    for (uint32_t v = 0; v < 256; ++v) {
        greens[v] = pack(0, v, 0);
        blues[v] = pack(0, 0, v);
    }
    // pack joins its channels by OR, so combining two sets of 256 values gives the same 65536
    // entries without packing each pair. The index g × 256 + b is the low half of a frame pixel.
    for (uint32_t g = 0; g < 256; ++g) {
        uint32_t* row = gb_lookup.get() + g * 256;
        for (uint32_t b = 0; b < 256; ++b)
            row[b] = greens[g] | blues[b];
    }
}
