// Pixel layouts, blits, device contexts, DIB sections and text of the GDI layer.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/pixels.h"
#include "platform/gdi/sdl_pixel_format.h"

namespace {

// Pixel memory with padding at the end of every row and around the block, all of it checked,
// so that a write past a row's end or outside the block shows.
struct Memory {
    // The view holds a raw pointer into this vector, so a copied Memory goes on viewing the bytes
    // of the one it was copied from until its view.top is set anew.
    std::vector<uint8_t> bytes;
    PixelView view;

    Memory(const PixelLayout& layout, int w, int h, int padding = 7, bool bottom_up = false) {
        // The odd default padding puts rows at unaligned addresses: 20 pixels of 24 bits give 20 *
        // 3 + 7 = 67 bytes from one row to the next.
        int pitch = w * layout.bytes_per_pixel() + padding;
        // The 64 extra bytes are split into 32 before the first row and 32 after the last.
        // Comparing two whole vectors therefore covers the margins and the row padding along with
        // the pixels.
        bytes.assign(size_t(pitch) * size_t(h) + 64, 0xA5);
        uint8_t* first = bytes.data() + 32;
        // For bottom-up memory the view starts at the last stored row and steps backwards. With h
        // = 3, row 0 lies at first + 2 * pitch and row 2 at first itself.
        view = bottom_up ? PixelView{first + ptrdiff_t(h - 1) * pitch, w, h, -pitch, layout}
                         : PixelView{first, w, h, pitch, layout};
    }
    // Only pixels inside the view are written, so padding and margins keep their fill value. The
    // generators are seeded with constants, so a failure repeats with the same pixels.
    void randomise(std::mt19937& random) {
        for (int y = 0; y < view.height; ++y) {
            for (int x = 0; x < view.width; ++x)
                write_pixel(view, x, y, random());
        }
    }
};

// The two layouts built here add cases the named ones lack: red in the lowest byte, and a 16-bit
// pixel whose top four bits belong to no channel.
std::vector<PixelLayout> all_layouts() {
    PixelLayout bgr32, argb4444;
    make_layout(32, 0x0000FF, 0x00FF00, 0xFF0000, &bgr32);
    make_layout(16, 0x0F00, 0x00F0, 0x000F, &argb4444);
    return {layout_rgb32(),    layout_rgb24(), layout_rgb565(), layout_rgb555(),
            layout_palette8(), bgr32,          argb4444};
}

TEST(GdiPixelLayout, EncodesAndDecodesByHand) {
    struct Case {
        PixelLayout layout;
        uint32_t rgb;
        uint32_t pixel;
        uint32_t back;  // decode of pixel
    };
    // Encoding drops a channel's low bits, and the expected decoded values are what repeating the
    // remaining bits gives. For 0xFF8040 in 565, green 0x80 >> 2 is 32, which comes back as (32 <<
    // 2) | (32 >> 4) = 0x82; blue 0x40 >> 3 is 8, which comes back as 0x42. In the palette layout
    // blue has two bits, so 1 becomes 01010101, or 0x55.
    const Case cases[] = {
        {layout_rgb565(), 0xFF8040, (31u << 11) | (32u << 5) | 8u, 0xFF8242},
        {layout_rgb565(), 0xFFFFFF, 0xFFFF, 0xFFFFFF},
        {layout_rgb555(), 0xFFFFFF, 0x7FFF, 0xFFFFFF},
        {layout_rgb555(), 0x080808, 0x0421, 0x080808},
        {layout_rgb24(), 0x123456, 0x123456, 0x123456},
        {layout_palette8(), 0xFFFFFF, 0xFF, 0xFFFFFF},
        {layout_palette8(), 0x00FF00, 0x1C, 0x00FF00},
        {layout_palette8(), 0x806040, (4u << 5) | (3u << 2) | 1u, 0x926D55},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encode_rgb(c.layout, c.rgb), c.pixel) << std::hex << c.rgb;
        EXPECT_EQ(decode_rgb(c.layout, c.pixel), c.back) << std::hex << c.pixel;
    }
    // A 555 pixel's unused top bit does not reach the colour.
    EXPECT_EQ(decode_rgb(layout_rgb555(), 0x8000), 0u);
    // An 8-bit index has three bits of red, three of green and two of blue, from the top down, so
    // 0xE0 is full red alone.
    EXPECT_EQ(palette_colour(0xE0), 0xFF0000u);
}

TEST(GdiPixelLayout, RejectsUnusableMasks) {
    PixelLayout layout;
    // The masks are disjoint and unbroken here, so it is the pixel size of 12 bits that gets
    // refused.
    EXPECT_FALSE(make_layout(12, 0xF00, 0xF0, 0xF, &layout));
    // Green 0x0FE0 reaches up to bit 11, which is also the lowest bit of red 0xF800.
    EXPECT_FALSE(make_layout(16, 0xF800, 0x0FE0, 0x001F, &layout));    // overlap
    EXPECT_FALSE(make_layout(16, 0x1F0000, 0x07E0, 0x001F, &layout));  // outside 16 bits
    EXPECT_FALSE(make_layout(32, 0xF0F000, 0xFF, 0, &layout));         // not one run
    // The same layout object went through the refused calls before, so this success has to leave
    // nothing behind that differs from layout_rgb32().
    EXPECT_TRUE(make_layout(32, 0xFF0000, 0xFF00, 0xFF, &layout));
    EXPECT_EQ(layout, layout_rgb32());
}

// Window surfaces, display modes and framebuffers all read SDL's formats through this one table.
TEST(GdiSdlPixelFormat, StorageSizeAndMasksOrRefusal) {
    struct Case {
        uint32_t format;
        bool usable;
        PixelLayout layout;
    };
    // Neither the count of colour bits nor the storage size decides alone: RGB888 has to be taken
    // as 32 bits wide, and of the two 8-bit formats INDEX8 is accepted while RGB332 is refused.
    const Case cases[] = {
        {SDL_PIXELFORMAT_RGB888, true, layout_rgb32()},  // 24 bits of colour in 32
        {SDL_PIXELFORMAT_ARGB8888, true, layout_rgb32()},
        {SDL_PIXELFORMAT_BGR888, true, PixelLayout{32, 0xFF, 0xFF00, 0xFF0000, false}},
        {SDL_PIXELFORMAT_BGR24, true, layout_rgb24()},  // blue, green, red bytes
        {SDL_PIXELFORMAT_RGB565, true, layout_rgb565()},
        {SDL_PIXELFORMAT_RGB555, true, layout_rgb555()},    // 15 bits of colour in 16
        {SDL_PIXELFORMAT_INDEX8, true, layout_palette8()},  // a palettised screen's windows
        {SDL_PIXELFORMAT_INDEX4LSB, false, {}},
        {SDL_PIXELFORMAT_RGB332, false, {}},  // packed colour, not indexes into the palette
        {SDL_PIXELFORMAT_INDEX1MSB, false, {}},
        {SDL_PIXELFORMAT_YV12, false, {}},
        {SDL_PIXELFORMAT_UNKNOWN, false, {}},
    };
    for (const Case& c : cases) {
        // The start value equals no usable entry of the table, so a call that returns true without
        // filling the layout fails the comparison below.
        PixelLayout layout{0, 0, 0, 0, true};
        EXPECT_EQ(layout_of_sdl_format(c.format, &layout), c.usable)
            << SDL_GetPixelFormatName(c.format);
        // After a refusal the layout's contents are not checked, so callers can't take from this
        // test that it is left unchanged.
        if (c.usable) EXPECT_EQ(layout, c.layout) << SDL_GetPixelFormatName(c.format);
    }
}

TEST(GdiPixelCopy, FastPathsMatchReferenceForEveryLayoutPair) {
    std::mt19937 random(7);
    for (const PixelLayout& from : all_layouts()) {
        for (const PixelLayout& to : all_layouts()) {
            // The source is bottom-up and the destinations are top-down, so the two pitches have
            // opposite signs and a copy that steps both sides the same way shows.
            Memory src(from, 37, 11, 5, true);
            src.randomise(random);
            Memory fast(to, 41, 13), slow(to, 41, 13);
            fast.randomise(random);
            // Only the bytes are assigned. Both vectors have the same size, so slow keeps its
            // storage and its view stays valid. Starting from equal random contents makes any
            // pixel changed outside the block visible.
            slow.bytes = fast.bytes;
            // The block uses the source's last column (2 + 35 = 37) and all 11 rows, but leaves a
            // margin on each side of the destination: columns 0..2 and 38..40, rows 0 and 12.
            copy_pixels(fast.view, 3, 1, src.view, 2, 0, 35, 11);
            reference_copy_pixels(slow.view, 3, 1, src.view, 2, 0, 35, 11);
            ASSERT_EQ(fast.bytes, slow.bytes) << from.bits_per_pixel << "->" << to.bits_per_pixel;
        }
    }
}

TEST(GdiPixelCopy, OverlappingBlocksOfOneMemoryCopyAsThroughATemporary) {
    std::mt19937 random(3);
    // The shifts cover different directions because a safe copying order depends on them. Moving
    // down by one row, a top-to-bottom copy would overwrite row 5 before reading it; moving up, a
    // bottom-to-top copy has the same problem.
    const int shifts[][2] = {{2, 1}, {-2, -1}, {3, -2}, {0, 1}};
    for (const PixelLayout& layout : {layout_rgb32(), layout_rgb24(), layout_palette8()}) {
        for (auto& shift : shifts) {
            Memory fast(layout, 20, 10);
            fast.randomise(random);
            Memory slow = fast;
            // The copied view still points into fast.bytes. Moving it to the same offset in
            // slow.bytes keeps the reference from working on the memory under test.
            slow.view.top = slow.bytes.data() + (fast.view.top - fast.bytes.data());
            copy_pixels(fast.view, 4 + shift[0], 4 + shift[1], fast.view, 4, 4, 12, 5);
            // Source and destination are one memory for the reference too, so its own handling of
            // overlap matters here.
            reference_copy_pixels(slow.view, 4 + shift[0], 4 + shift[1], slow.view, 4, 4, 12, 5);
            EXPECT_EQ(fast.bytes, slow.bytes) << shift[0] << "," << shift[1];
        }
    }
}

TEST(GdiPixelStretch, NearestNeighbourByHand) {
    // 3 × 2 source onto 6 × 4 (doubling) and onto 2 × 1 (column i takes 3i/2: 0 and 1).
    Memory src(layout_rgb32(), 3, 2, 0);
    const uint32_t colours[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            write_pixel(src.view, x, y, colours[y][x]);
    }
    Memory big(layout_rgb32(), 6, 4, 0);
    stretch_pixels(big.view, Rect{0, 0, 6, 4}, big.view.bounds(), src.view, Rect{0, 0, 3, 2});
    for (int y = 0; y < 4; ++y) {
        // Doubling maps destination column x to source column 3x/6 = x/2, and rows likewise, so
        // each source pixel covers a 2 × 2 square.
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(read_pixel(big.view, x, y), colours[y / 2][x / 2]);
    }
    Memory small(layout_rgb32(), 2, 1, 0);
    stretch_pixels(small.view, Rect{0, 0, 2, 1}, small.view.bounds(), src.view, Rect{0, 0, 3, 2});
    EXPECT_EQ(read_pixel(small.view, 0, 0), 1u);
    EXPECT_EQ(read_pixel(small.view, 1, 0), 2u);

    // Clipping keeps the mapping of the whole rectangle: only column 5, rows 2..3 are written.
    Memory part(layout_rgb32(), 6, 4, 0);
    fill_pixels(part.view, part.view.bounds(), 0xEE);
    // Column 5 maps to 3 * 5 / 6 = 2 and row 2 to 2 * 2 / 4 = 1, which is colour 6. A mapping
    // measured from the clip's corner would start at source pixel (0, 0) and write colour 1.
    stretch_pixels(part.view, Rect{0, 0, 6, 4}, Rect{5, 2, 6, 4}, src.view, Rect{0, 0, 3, 2});
    EXPECT_EQ(read_pixel(part.view, 5, 2), 6u);
    EXPECT_EQ(read_pixel(part.view, 5, 3), 6u);
    EXPECT_EQ(read_pixel(part.view, 4, 2), 0xEEu);
    EXPECT_EQ(read_pixel(part.view, 5, 1), 0xEEu);
}

TEST(GdiPixelStretch, OverlappingSourceAndDestinationReadAsFromATemporary) {
    std::mt19937 random(5);
    // The sizes are 8 × 5 and 12 × 6 for the sources, 17 × 9 and 6 × 3 for the targets, so each
    // source is both enlarged and shrunk, and every pairing overlaps.
    const Rect sources[] = {{2, 1, 10, 6}, {6, 3, 18, 9}};
    const Rect targets[] = {{0, 0, 17, 9}, {4, 2, 10, 5}};
    for (const PixelLayout& layout : {layout_rgb32(), layout_rgb24(), layout_palette8()}) {
        for (const Rect& source : sources) {
            for (const Rect& target : targets) {
                Memory fast(layout, 20, 10);
                fast.randomise(random);
                // Three equal copies are needed: the reference reads from original while it writes
                // to slow, so its result can't depend on the order in which it handles pixels.
                Memory slow = fast, original = fast;
                slow.view.top = slow.bytes.data() + (fast.view.top - fast.bytes.data());
                original.view.top = original.bytes.data() + (fast.view.top - fast.bytes.data());
                stretch_pixels(fast.view, target, target, fast.view, source);
                reference_stretch_pixels(slow.view, target, target, original.view, source);
                EXPECT_EQ(fast.bytes, slow.bytes) << source.left << " onto " << target.left;
            }
        }
    }
}

TEST(GdiPixelStretch, FastPathsMatchReference) {
    std::mt19937 random(11);
    // The three targets enlarge the 21 × 13 source, shrink it, and reach past all four edges of
    // the 50 × 30 destination.
    const Rect targets[] = {{0, 0, 50, 30}, {3, 2, 20, 9}, {-5, -4, 60, 40}};
    for (const PixelLayout& from : all_layouts()) {
        for (const PixelLayout& to : {from, layout_rgb32(), layout_rgb565(), layout_palette8()}) {
            for (const Rect& target : targets) {
                Memory src(from, 23, 17, 3);
                src.randomise(random);
                // Here the destination is the bottom-up side, the reverse of the copy test.
                Memory fast(to, 50, 30, 9, true), slow(to, 50, 30, 9, true);
                fast.randomise(random);
                slow.bytes = fast.bytes;
                // The part outside the view is cut off in the clip, while the target stays whole,
                // since the target sets the scale. For the third one, destination column 0 is the
                // sixth column of the mapping.
                Rect clip = intersect_rect(target, fast.view.bounds());
                stretch_pixels(fast.view, target, clip, src.view, Rect{1, 2, 22, 15});
                reference_stretch_pixels(slow.view, target, clip, src.view, Rect{1, 2, 22, 15});
                ASSERT_EQ(fast.bytes, slow.bytes)
                    << from.bits_per_pixel << "->" << to.bits_per_pixel << " " << target.left;
            }
        }
    }
}

TEST(GdiPixelFill, MatchesReferenceAndStaysInsideTheRectangle) {
    for (const PixelLayout& layout : all_layouts()) {
        Memory fast(layout, 19, 7), slow(layout, 19, 7);
        // The value is wider than the 8, 16 and 24-bit pixels, so both functions have to agree on
        // which of its bits are stored.
        fill_pixels(fast.view, Rect{2, 1, 17, 6}, 0x12345678);
        reference_fill_pixels(slow.view, Rect{2, 1, 17, 6}, 0x12345678);
        ASSERT_EQ(fast.bytes, slow.bytes) << layout.bits_per_pixel;
        // Pixel (1, 1) is just left of the rectangle on a filled row. Comparing it with the corner
        // catches an edge error that the fast path and the reference might share.
        EXPECT_EQ(read_pixel(fast.view, 1, 1), read_pixel(fast.view, 0, 0));
    }
}

TEST(GdiDibSection, BottomUpRowsStartWithTheBottomRow) {
    uint32_t* bits = nullptr;
    // A positive height asks for bottom-up storage and a negative one for top-down, while height()
    // reports the positive number either way.
    auto bottom_up = create_dib_section(4, 3, 32, &bits);
    ASSERT_TRUE(bottom_up);
    EXPECT_EQ(bits, bottom_up->bits());
    auto dc = create_compatible_dc(nullptr);
    // The call answers with the section selected before, and a new context has none.
    EXPECT_EQ(select_object(dc.get(), bottom_up.get()), nullptr);
    EXPECT_EQ(get_pixel(dc.get(), 0, 0), 0u);  // starts black
    set_pixel(dc.get(), 1, 0, rgb(255, 0, 0));
    set_pixel(dc.get(), 2, 2, rgb(0, 0, 255));
    // Rows have no padding at 32 bits, so pixel (x, y) is at (height - 1 - y) * width + x: (1, 0)
    // lies at 2 * 4 + 1 = 9.
    EXPECT_EQ(bits[2 * 4 + 1], 0xFF0000u);  // top row stored last
    EXPECT_EQ(bits[0 * 4 + 2], 0x0000FFu);

    auto top_down = create_dib_section(4, -3, 32, &bits);
    ASSERT_TRUE(top_down);
    EXPECT_FALSE(top_down->bottom_up());
    EXPECT_EQ(top_down->height(), 3);
    select_object(dc.get(), top_down.get());
    set_pixel(dc.get(), 1, 0, rgb(255, 0, 0));
    EXPECT_EQ(bits[1], 0xFF0000u);

    EXPECT_FALSE(create_dib_section(0, 3, 32, nullptr));
    EXPECT_FALSE(create_dib_section(4, 0, 32, nullptr));
    EXPECT_FALSE(create_dib_section(4, 3, 24, nullptr));
    EXPECT_FALSE(create_dib_section(40000, 3, 32, nullptr));
    // This size would take 30000 * 30000 * 4 = 3,600,000,000 bytes, more than a signed 32-bit
    // count can hold.
    EXPECT_FALSE(create_dib_section(30000, -30000, 32, nullptr));
}

TEST(GdiDibSection, DestroyingASelectedSectionLeavesTheContextWithoutTarget) {
    auto dc = create_compatible_dc(nullptr);
    auto other = create_compatible_dc(nullptr);
    {
        // The section is destroyed at the end of this block while still selected, so the context
        // has to drop its target instead of keeping a dangling pointer.
        auto dib = create_dib_section(2, 2, 32, nullptr);
        select_object(dc.get(), dib.get());
        EXPECT_NE(dc->target(), nullptr);
        // The source has a target at this point; the blit fails because the destination context
        // never had a section selected.
        EXPECT_TRUE(bit_blt(other.get(), 0, 0, 2, 2, dc.get(), 0, 0, SRCCOPY) == false);
    }
    EXPECT_EQ(dc->target(), nullptr);
    EXPECT_EQ(set_pixel(dc.get(), 0, 0, 0), CLR_INVALID);
    EXPECT_FALSE(bit_blt(dc.get(), 0, 0, 1, 1, dc.get(), 0, 0, SRCCOPY));
}

// A 32-bit context over a DIB of its own, its pixels filled with one colour.
struct DibDc {
    // Members are destroyed in reverse order, so with the section declared first the context goes
    // before the section it draws into.
    std::unique_ptr<DibSection> dib;
    std::unique_ptr<DeviceContext> dc;
    DibDc(int w, int h, uint32_t fill = 0) {
        dib = create_dib_section(w, h, 32, nullptr);
        dc = create_compatible_dc(nullptr);
        select_object(dc.get(), dib.get());
        // The fill writes straight to the memory, past the context, so touched_rect() doesn't
        // include it. It relies on h being positive and on rows without padding.
        std::fill_n(dib->bits(), size_t(w) * size_t(h), fill);
    }
    // Reading through the view gives coordinates from the top left, although the section stores
    // its bottom row first.
    uint32_t at(int x, int y) const { return read_pixel(dib->view(), x, y); }
};

TEST(GdiDeviceContext, BitBltClipsAgainstBothTargetsAndConverts) {
    DibDc src(4, 4);
    for (int y = 0; y < 4; ++y) {
        // Each pixel carries its own position: red is 60 times the column and green 60 times the
        // row, so a wrong offset shows as a wrong colour.
        for (int x = 0; x < 4; ++x)
            set_pixel(src.dc.get(), x, y, rgb(uint8_t(x * 60), uint8_t(y * 60), 9));
    }
    Memory screen(layout_rgb565(), 5, 5);
    auto dst = create_view_dc(screen.view, DeviceCaps{5, 5, 16, 1});
    std::vector<uint8_t> before = screen.bytes;
    // Destination from (-1, 2): source columns 1..3 land on 0..2; rows 0..2 on 2..4.
    EXPECT_TRUE(bit_blt(dst.get(), -1, 2, 4, 4, src.dc.get(), 0, 0, SRCCOPY));
    // Destination (0, 2) takes source (1, 0): red 60 = 0x3C. Below, (2, 4) takes source (3, 2):
    // red 180 = 0xB4 and green 120 = 0x78.
    EXPECT_EQ(read_pixel(screen.view, 0, 2), encode_rgb(layout_rgb565(), 0x3C0009));
    EXPECT_EQ(read_pixel(screen.view, 2, 4), encode_rgb(layout_rgb565(), 0xB47809));
    // This memory was never randomised, so each byte is still the fill value and two of them make
    // an untouched 16-bit pixel.
    EXPECT_EQ(read_pixel(screen.view, 3, 2), before[0] | before[0] << 8);  // untouched
    EXPECT_EQ(read_pixel(screen.view, 0, 1), before[0] | before[0] << 8);
    // Right and bottom are exclusive, and the rectangle covers what was written after clipping,
    // not the 4 × 4 block asked for.
    EXPECT_EQ(dst->touched_rect(), (Rect{0, 2, 3, 5}));
    // Raster operations other than SRCCOPY are not taken for a copy: this one is refused.
    EXPECT_FALSE(bit_blt(dst.get(), 0, 0, 1, 1, src.dc.get(), 0, 0, 0x00EE0086));
}

TEST(GdiDeviceContext, StretchBltFillsTheDestinationAndRefusesSourcesOutside) {
    DibDc src(2, 2);
    set_pixel(src.dc.get(), 0, 0, rgb(255, 0, 0));
    set_pixel(src.dc.get(), 1, 0, rgb(0, 255, 0));
    set_pixel(src.dc.get(), 0, 1, rgb(0, 0, 255));
    set_pixel(src.dc.get(), 1, 1, rgb(255, 255, 255));
    DibDc dst(6, 4, 0x777777);
    // The image covers columns 1..4, so column 3 maps to (3 - 1) * 2 / 4 = 1 and column 2 to 0.
    // Columns 0 and 5 have to keep the fill.
    EXPECT_TRUE(stretch_blt(dst.dc.get(), 1, 0, 4, 4, src.dc.get(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(dst.at(0, 0), 0x777777u);
    EXPECT_EQ(dst.at(1, 0), 0xFF0000u);
    EXPECT_EQ(dst.at(2, 1), 0xFF0000u);
    EXPECT_EQ(dst.at(3, 1), 0x00FF00u);
    EXPECT_EQ(dst.at(1, 2), 0x0000FFu);
    EXPECT_EQ(dst.at(4, 3), 0xFFFFFFu);
    EXPECT_EQ(dst.at(5, 3), 0x777777u);
    // Source columns 1 and 2 are asked for, but the source is two wide. It is refused, not clipped
    // as a destination would be.
    EXPECT_FALSE(stretch_blt(dst.dc.get(), 0, 0, 4, 4, src.dc.get(), 1, 0, 2, 2, SRCCOPY));
    EXPECT_FALSE(stretch_blt(dst.dc.get(), 0, 0, 0, 4, src.dc.get(), 0, 0, 2, 2, SRCCOPY));
    // A destination wholly outside the target counts as success with nothing drawn.
    EXPECT_TRUE(stretch_blt(dst.dc.get(), -10, -10, 4, 4, src.dc.get(), 0, 0, 2, 2, SRCCOPY));
}

TEST(GdiDeviceContext, SetPixelAnswersTheColourTheMemoryHolds) {
    Memory screen(layout_rgb565(), 3, 3);
    auto dc = create_view_dc(screen.view, DeviceCaps{3, 3, 16, 1});
    EXPECT_EQ(set_pixel(dc.get(), 1, 1, rgb(255, 255, 255)), rgb(255, 255, 255));
    // In 565, 0x0F keeps 15 >> 3 = 1 for red and blue and 15 >> 2 = 3 for green, which decode to
    // 0x08 and 0x0C. The answer is the stored colour, not the one passed in.
    EXPECT_EQ(set_pixel(dc.get(), 1, 1, rgb(0x0F, 0x0F, 0x0F)), rgb(0x08, 0x0C, 0x08));
    EXPECT_EQ(read_pixel(screen.view, 1, 1), (1u << 11) | (3u << 5) | 1u);
    EXPECT_EQ(get_pixel(dc.get(), 1, 1), rgb(0x08, 0x0C, 0x08));
    EXPECT_EQ(set_pixel(dc.get(), 3, 0, 0), CLR_INVALID);
    EXPECT_EQ(get_pixel(dc.get(), 0, -1), CLR_INVALID);
}

TEST(GdiDeviceContext, DeviceCapsComeFromTheContextOrTheScreen) {
    // The screen's capabilities are shared by the whole process, so they are put back at the end.
    // The checks between are EXPECT, not ASSERT, because an early return would skip that.
    DeviceCaps saved = screen_device_caps();
    set_screen_device_caps(DeviceCaps{1280, 1024, 16, 1});
    auto memory = create_compatible_dc(nullptr);
    EXPECT_EQ(get_device_caps(memory.get(), HORZRES), 1280);
    EXPECT_EQ(get_device_caps(memory.get(), VERTRES), 1024);
    EXPECT_EQ(get_device_caps(memory.get(), BITSPIXEL) * get_device_caps(memory.get(), PLANES), 16);
    Memory m(layout_rgb24(), 2, 2);
    auto view = create_view_dc(m.view, DeviceCaps{2, 2, 24, 1});
    auto copy = create_compatible_dc(view.get());
    // The new context takes its 24 bits from the context given, although the screen is set to 16.
    EXPECT_EQ(get_device_caps(copy.get(), BITSPIXEL), 24);
    EXPECT_EQ(get_device_caps(copy.get(), 99), 0);
    set_screen_device_caps(saved);
}

TEST(GdiText, DefaultFontFillsEightBySixteenCells) {
    ASSERT_NE(stock_font(StockFont::fixed), nullptr) << "no monospace font installed";
    DibDc target(40, 24, 0x123456);
    int w = 0, h = 0;
    // No font has been selected into this context, so this measures the default one: four cells of
    // 8 pixels.
    ASSERT_TRUE(get_text_extent_point(target.dc.get(), "0123", 4, &w, &h));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
    TextMetrics metrics;
    ASSERT_TRUE(get_text_metrics(target.dc.get(), &metrics));
    EXPECT_EQ(metrics.height, 16);
    EXPECT_EQ(metrics.ave_char_width, 8);

    set_bk_color(target.dc.get(), rgb(0, 0, 255));
    set_text_color(target.dc.get(), rgb(255, 255, 0));
    ASSERT_TRUE(text_out(target.dc.get(), 3, 2, "08", 2));
    // Two cells from (3, 2) end at 3 + 2 * 8 = 19 and 2 + 16 = 18, both exclusive.
    EXPECT_EQ(target.dc->touched_rect(), (Rect{3, 2, 19, 18}));
    for (int cell = 0; cell < 2; ++cell) {
        int text_pixels = 0;
        for (int y = 2; y < 18; ++y) {
            for (int x = 3 + 8 * cell; x < 11 + 8 * cell; ++x) {
                uint32_t p = target.at(x, y);
                ASSERT_NE(p, 0x123456u) << x << "," << y;  // the whole cell is painted
                // Anything other than pure background counts, including blends at a glyph's edge.
                if (p != 0x0000FFu) ++text_pixels;
            }
        }
        // A cell has 128 pixels. The loose bounds rule out blank and solid cells without tying the
        // test to one font's shapes.
        EXPECT_GT(text_pixels, 10) << "cell " << cell;
        EXPECT_LT(text_pixels, 100) << "cell " << cell;
    }
    for (int y = 0; y < 24; ++y) {  // nothing outside the two cells
        EXPECT_EQ(target.at(2, y), 0x123456u);
        EXPECT_EQ(target.at(19, y), 0x123456u);
    }
    EXPECT_EQ(target.at(3, 1), 0x123456u);
    EXPECT_EQ(target.at(3, 18), 0x123456u);
}

TEST(GdiText, SameColoursGiveSolidCellsAndTransparentModeKeepsTheBackground) {
    ASSERT_NE(stock_font(StockFont::fixed), nullptr);
    Memory screen(layout_rgb565(), 16, 16, 2);
    auto dc = create_view_dc(screen.view, DeviceCaps{16, 16, 16, 1});
    set_bk_color(dc.get(), rgb(200, 40, 40));
    set_text_color(dc.get(), rgb(200, 40, 40));
    // A length of -1 takes the string up to its terminator. Two cells fill the 16 × 16 target
    // exactly, and blending a colour with itself must not drift by a rounding step in 565.
    ASSERT_TRUE(text_out(dc.get(), 0, 0, "57", -1));
    uint32_t solid = encode_rgb(layout_rgb565(), 0xC82828);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(read_pixel(screen.view, x, y), solid);
    }
    set_bk_mode(dc.get(), TRANSPARENT);
    set_text_color(dc.get(), rgb(0, 0, 0));
    ASSERT_TRUE(text_out(dc.get(), 0, 0, "1", 1));
    // The two counts add up to the 128 pixels of the first cell, so more than half of it has to
    // keep the old background.
    int kept = 0, dark = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            uint32_t p = read_pixel(screen.view, x, y);
            kept += p == solid;
            dark += p != solid;
        }
    }
    EXPECT_GT(kept, 64);
    EXPECT_GT(dark, 5);
    for (int y = 0; y < 16; ++y) {
        for (int x = 8; x < 16; ++x)
            ASSERT_EQ(read_pixel(screen.view, x, y), solid);
    }
}

TEST(GdiText, ClipsAtTheTargetsEdge) {
    ASSERT_NE(stock_font(StockFont::fixed), nullptr);
    DibDc target(10, 10, 0x010101);
    set_bk_color(target.dc.get(), rgb(9, 9, 9));
    // The text spans columns -4..19 and rows -8..7, of which the target shows columns 0..9 and
    // rows 0..7.
    EXPECT_TRUE(text_out(target.dc.get(), -4, -8, "ABC", 3));
    EXPECT_EQ(target.dc->touched_rect(), (Rect{0, 0, 10, 8}));
    EXPECT_EQ(target.at(9, 9), 0x010101u);
    EXPECT_TRUE(text_out(target.dc.get(), 100, 100, "A", 1));
}

TEST(GdiText, DialogFontIsLiberationSansAtElevenPixels) {
    const TextFont* dialog = stock_font(StockFont::dialog);
    ASSERT_NE(dialog, nullptr);
    // The stock dialog font may come from another family where this one is missing, and the
    // measurements below hold for this family alone.
    if (font_family(dialog) != "Liberation Sans") GTEST_SKIP() << "Liberation Sans not installed";
    DibDc target(100, 20);
    select_font(target.dc.get(), dialog);
    TextMetrics metrics;
    ASSERT_TRUE(get_text_metrics(target.dc.get(), &metrics));
    EXPECT_EQ(metrics.height, 13);
    int w = 0, h = 0;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    ASSERT_TRUE(get_text_extent_point(target.dc.get(), alphabet, 52, &w, &h));
    // w / 26 is twice the average width of the 52 letters, and adding 1 before halving rounds it.
    // Widths from 286 to 337 give 6.
    EXPECT_EQ((w / 26 + 1) / 2, 6);  // dialog base unit width
    // An unknown family yields no font rather than a substitute.
    EXPECT_FALSE(create_font("No Such Family Here", 11));
}

TEST(GdiText, Utf8AndStrayBytesEachMakeOneCharacter) {
    ASSERT_NE(stock_font(StockFont::fixed), nullptr);
    DibDc target(8, 8);
    int w = 0;
    // The length counts bytes: four bytes hold three characters, because C3 A9 is one of them.
    ASSERT_TRUE(get_text_extent_point(target.dc.get(), "a\xC3\xA9z", 4, &w, nullptr));
    EXPECT_EQ(w, 24);
    // C3 is not followed by a continuation byte, and E9 starts a sequence that the given length
    // cuts off. Each still takes one cell, so four bytes give 32 pixels.
    ASSERT_TRUE(get_text_extent_point(target.dc.get(), "a\xC3z\xE9", 4, &w, nullptr));
    EXPECT_EQ(w, 32);
}

}  // namespace
