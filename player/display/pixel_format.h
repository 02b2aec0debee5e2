#pragma once
// The pixel format of the frame surface, and the tables that turn a frame pixel 0x00RRGGBB into a
// surface pixel with two look-ups and an OR, whatever the surface's channel layout.

#include <cstdint>
#include <memory>

// Where one colour channel sits in a surface pixel.
struct ChannelFormat {
    int32_t low_bit = 0;     // lowest set bit of the mask (0 for an empty mask)
    int32_t high_bit = 0;    // highest set bit, at least low_bit
    int32_t bits = 1;        // high − low + 1, limited to 1…8
    int32_t shift_up = 0;    // low_bit
    int32_t shift_down = 7;  // 8 − bits
    int32_t maximum = 1;     // 255 >> shift_down
};

class PixelFormat {
  public:
    // The tables exist, zero-filled, for as long as the format does.
    PixelFormat();
    PixelFormat(const PixelFormat&) = delete;
    PixelFormat& operator=(const PixelFormat&) = delete;
    // Moving hands the tables over; the format moved from is only assigned or destroyed after.
    PixelFormat(PixelFormat&&) = default;
    PixelFormat& operator=(PixelFormat&&) = default;

    int32_t bits_per_pixel = 32;  // limited to 16…32
    uint32_t red_mask = 0;
    uint32_t green_mask = 0;
    uint32_t blue_mask = 0;
    ChannelFormat red;
    ChannelFormat green;
    ChannelFormat blue;
    std::unique_ptr<uint32_t[]> red_lookup;  // 256 entries: pack (r, 0, 0)
    std::unique_ptr<uint32_t[]> gb_lookup;   // 65536 entries: pack (0, g, b) at g × 256 + b

    void set_from_masks(int32_t bpp, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask);
    // 565 for 16 bits, 888 otherwise.
    void set_default(int32_t bpp);
    // 16-bit 565, or 24 or 32 bits with 888: the layouts the conversion has fixed paths for.
    bool is_standard() const;
    uint32_t pack(uint32_t r, uint32_t g, uint32_t b) const;
    void build_tables();

    // A frame pixel through the tables.
    uint32_t lookup(uint32_t p) const { return red_lookup[p >> 16 & 0xFF] | gb_lookup[p & 0xFFFF]; }
};
