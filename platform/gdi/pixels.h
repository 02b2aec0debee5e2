#pragma once
// Pixel memory in the layouts the display uses, and the copies, stretches and fills between them.
//
// Every drawing path of the layer ends here: GDI device contexts, DirectDraw surfaces and the
// window framebuffers are all views of plain memory. Colours travel between layouts as 32-bit
// words 0x00RRGGBB. Each fast path has a plain per-pixel twin (reference_…) that the tests hold it
// against.

#include <cstddef>
#include <cstdint>

#include "platform/gdi/rect.h"

// How pixels are stored: 8 (palettised), 16, 24 or 32 bits with channel masks.
struct PixelLayout {
    int bits_per_pixel = 32;
    uint32_t red_mask = 0xFF0000;
    uint32_t green_mask = 0x00FF00;
    uint32_t blue_mask = 0x0000FF;
    // 8-bit pixels are indexes into the layer's fixed palette (3 bits red, 3 green, 2 blue, so
    // the masks above are 0xE0, 0x1C, 0x03); the palette itself is palette_colour.
    bool palettised = false;

    int bytes_per_pixel() const { return bits_per_pixel / 8; }
    bool operator==(const PixelLayout&) const = default;
};

PixelLayout layout_rgb32();     // 0x00RRGGBB in a 32-bit word
PixelLayout layout_rgb24();     // blue, green, red bytes
PixelLayout layout_rgb565();    // 16 bits, 5-6-5
PixelLayout layout_rgb555();    // 16 bits, 5-5-5, bit 15 clear
PixelLayout layout_palette8();  // 8 bits into the fixed palette
// A layout from masks as a surface description gives them; false for an unusable one (a depth
// other than 8, 16, 24 or 32; overlapping masks; bits outside the pixel).
bool make_layout(int bits_per_pixel, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask,
                 PixelLayout* layout);

// The colour 0x00RRGGBB of an entry of the fixed palette.
uint32_t palette_colour(uint8_t index);

// A pixel value of the layout for a colour: each channel keeps its top bits.
uint32_t encode_rgb(const PixelLayout& layout, uint32_t rgb);
// The colour of a pixel value: each channel's bits are widened to 8 by repeating them, so that
// full intensity stays full (0x1F of a 5-bit channel becomes 0xFF).
uint32_t decode_rgb(const PixelLayout& layout, uint32_t pixel);

// A rectangle of pixel memory: row y starts at top + y * row_step (negative for memory that is
// stored bottom row first).
struct PixelView {
    uint8_t* top = nullptr;
    int width = 0;
    int height = 0;
    ptrdiff_t row_step = 0;
    PixelLayout layout;

    uint8_t* row(int y) const { return top + ptrdiff_t(y) * row_step; }
    uint8_t* at(int x, int y) const { return row(y) + ptrdiff_t(x) * layout.bytes_per_pixel(); }
    Rect bounds() const { return Rect{0, 0, width, height}; }
};

// The part of a view inside the rectangle (which the caller has clipped to the view).
PixelView sub_view(const PixelView& view, const Rect& rect);

uint32_t read_pixel(const PixelView& view, int x, int y);
void write_pixel(const PixelView& view, int x, int y, uint32_t pixel);

// Copies a w × h block from (sx, sy) of src to (dx, dy) of dst, converting between layouts. Both
// blocks must lie inside their views. Overlapping blocks of the same memory are copied as if
// through a temporary.
void copy_pixels(const PixelView& dst, int dx, int dy, const PixelView& src, int sx, int sy, int w,
                 int h);

// Stretches src_rect of src onto dst_rect of dst by nearest neighbour: destination column
// dst_rect.left + i takes source column src_rect.left + i * src_width / dst_width (rows alike).
// Only the part of dst_rect inside clip is written; clip must lie inside dst, src_rect inside
// src. Overlapping source and destination memory is read as if through a temporary.
void stretch_pixels(const PixelView& dst, const Rect& dst_rect, const Rect& clip,
                    const PixelView& src, const Rect& src_rect);

// Sets every pixel of the rectangle (inside the view) to one pixel value.
void fill_pixels(const PixelView& dst, const Rect& rect, uint32_t pixel);

// Plain per-pixel versions of the three, for tests of the fast paths.
void reference_copy_pixels(const PixelView& dst, int dx, int dy, const PixelView& src, int sx,
                           int sy, int w, int h);
void reference_stretch_pixels(const PixelView& dst, const Rect& dst_rect, const Rect& clip,
                              const PixelView& src, const Rect& src_rect);
void reference_fill_pixels(const PixelView& dst, const Rect& rect, uint32_t pixel);
