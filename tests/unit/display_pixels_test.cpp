// The frame surface's pixel format and the conversion of frame rows at every surface layout:
// hand-computed pixels, each fast path against its per-pixel reference over odd widths,
// unaligned starts and padded rows, and the one-pass stretch against converting, then stretching.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "common/work_pool.h"
#include "platform/gdi/pixels.h"
#include "player/display/frame_convert.h"
#include "player/display/pixel_format.h"

namespace {

struct Masks {
    const char* name;
    int32_t bpp;
    uint32_t red, green, blue;
};

const Masks layouts[] = {
    {"32 888", 32, 0xFF0000, 0xFF00, 0xFF},    {"32 bgr", 32, 0xFF, 0xFF00, 0xFF0000},
    {"24 888", 24, 0xFF0000, 0xFF00, 0xFF},    {"24 bgr", 24, 0xFF, 0xFF00, 0xFF0000},
    {"16 565", 16, 0xF800, 0x07E0, 0x001F},    {"16 555", 16, 0x7C00, 0x03E0, 0x001F},
    {"16 bgr565", 16, 0x001F, 0x07E0, 0xF800}, {"32 10-bit", 32, 0x3FF00000, 0xFFC00, 0x3FF},
};

PixelFormat& format_for(const Masks& m) {
    static PixelFormat format;
    format.set_from_masks(m.bpp, m.red, m.green, m.blue);
    format.build_tables();
    return format;
}

}  // namespace

TEST(DisplayPixelFormat, ChannelsFromMasks) {
    PixelFormat f;
    f.set_from_masks(16, 0x7C00, 0x03E0, 0x001F);
    EXPECT_FALSE(f.is_standard());
    EXPECT_EQ(f.red.low_bit, 10);
    EXPECT_EQ(f.red.high_bit, 14);
    EXPECT_EQ(f.red.bits, 5);
    EXPECT_EQ(f.red.shift_down, 3);
    EXPECT_EQ(f.red.maximum, 31);
    EXPECT_EQ(f.pack(255, 255, 255), 0x7FFFu);  // bit 15 stays clear
    EXPECT_EQ(f.pack(255, 0, 0), 0x7C00u);

    f.set_from_masks(16, 0xF800, 0x07E0, 0x001F);
    EXPECT_TRUE(f.is_standard());
    // Red 255, green 128, blue 64 become the fields 31, 32 and 8.
    EXPECT_EQ(f.pack(255, 128, 64), 31u << 11 | 32u << 5 | 8u);

    // An empty mask: one bit at bit 0.
    f.set_from_masks(32, 0xFF0000, 0, 0xFF);
    EXPECT_EQ(f.green.bits, 1);
    EXPECT_EQ(f.green.shift_down, 7);
    EXPECT_EQ(f.green.shift_up, 0);
    EXPECT_EQ(f.green.maximum, 1);
    EXPECT_FALSE(f.is_standard());

    // Wider channels keep their top 8 bits at the mask's low end; depths are kept in 16…32.
    f.set_from_masks(40, 0x3FF00000, 0xFFC00, 0x3FF);
    EXPECT_EQ(f.bits_per_pixel, 32);
    EXPECT_EQ(f.red.bits, 8);
    EXPECT_EQ(f.red.shift_up, 20);
    f.set_from_masks(8, 0xE0, 0x1C, 0x03);
    EXPECT_EQ(f.bits_per_pixel, 16);

    f.set_default(16);
    EXPECT_TRUE(f.is_standard());
    EXPECT_EQ(f.green_mask, 0x07E0u);
    f.set_default(24);
    EXPECT_TRUE(f.is_standard());
    EXPECT_EQ(f.red_mask, 0xFF0000u);
}

TEST(DisplayPixelFormat, TablesHoldPackedChannels) {
    PixelFormat f;
    f.set_from_masks(16, 0x7C00, 0x03E0, 0x001F);
    f.build_tables();
    for (uint32_t p : {0x000000u, 0xFFFFFFu, 0x123456u, 0x80FF01u, 0xFF0080u}) {
        EXPECT_EQ(f.lookup(p), f.pack(p >> 16, p >> 8 & 0xFF, p & 0xFF)) << std::hex << p;
    }
}

TEST(DisplayConvert, HandComputedPixelsAtEveryLayout) {
    // (255, 128, 64) and (1, 2, 3) side by side, and the bytes each layout stores.
    const uint32_t src[2] = {0xFF8040, 0x010203};
    struct Case {
        int masks;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {0, {0x40, 0x80, 0xFF, 0x00, 0x03, 0x02, 0x01, 0x00}},
        {1, {0xFF, 0x80, 0x40, 0x00, 0x01, 0x02, 0x03, 0x00}},
        {2, {0x40, 0x80, 0xFF, 0x03, 0x02, 0x01}},
        {3, {0xFF, 0x80, 0x40, 0x01, 0x02, 0x03}},
        {4, {0x08, 0xFC, 0x00, 0x00}},  // 31 << 11 | 32 << 5 | 8; (1, 2, 3) is black at 565
        {5, {0x08, 0x7E, 0x00, 0x00}},  // 31 << 10 | 16 << 5 | 8
        {6, {0x1F, 0x44, 0x00, 0x00}},  // 8 << 11 | 32 << 5 | 31
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(layouts[c.masks].name);
        PixelFormat& f = format_for(layouts[c.masks]);
        std::vector<uint8_t> fast(c.bytes.size() + 4, 0xEE), plain(c.bytes.size() + 4, 0xEE);
        convert_rows(f, fast.data(), 64, src, 2, 2, 1);
        reference_convert_rows(f, plain.data(), 64, src, 2, 2, 1);
        EXPECT_EQ(std::vector<uint8_t>(fast.begin(), fast.begin() + c.bytes.size()), c.bytes);
        EXPECT_EQ(fast, plain);
        EXPECT_EQ(fast[c.bytes.size()], 0xEE);  // nothing past the row
    }
}

TEST(DisplayConvert, FastPathsMatchTheReferenceOverOddBlocks) {
    std::mt19937 random(11);
    const int32_t src_w = 53, src_h = 9;
    std::vector<uint32_t> src(size_t(src_w) * src_h);
    for (uint32_t& p : src)
        p = random() & 0xFFFFFF;
    for (const Masks& m : layouts) {
        PixelFormat& f = format_for(m);
        const int32_t bytes = m.bpp / 8;
        for (int32_t count : {1, 2, 3, 4, 5, 7, 8, 31, 53}) {
            for (int32_t offset : {0, 1, 3}) {
                SCOPED_TRACE(testing::Message() << m.name << " n " << count << " at " << offset);
                const ptrdiff_t pitch = (count + 3) * bytes + 5;  // odd pitch, padded rows
                std::vector<uint8_t> fast(size_t(pitch) * src_h, 0x5A), plain = fast;
                const uint32_t* from = src.data() + (src_w - count);
                convert_rows(f, fast.data() + offset, pitch, from, src_w, count, src_h);
                reference_convert_rows(f, plain.data() + offset, pitch, from, src_w, count, src_h);
                ASSERT_EQ(fast, plain);
                // The table path agrees with the fixed ones for standard layouts too.
                std::vector<uint8_t> tables(fast.size(), 0x5A);
                convert_rows_lookup(f, tables.data() + offset, pitch, from, src_w, count, src_h);
                ASSERT_EQ(tables, plain);
            }
        }
    }
}

// Stretching while converting gives the bytes of the screen's two steps: the frame converted at
// its own size, then stretched by nearest neighbour. Growing, shrinking, one axis only, odd sizes;
// nothing around the block is written; on one thread and in row bands over three.
TEST(DisplayConvert, OnePassStretchEqualsConvertingThenStretching) {
    struct Size {
        int32_t src_w, src_h, dst_w, dst_h;
    };
    const Size sizes[] = {{7, 5, 7, 5},     {7, 5, 10, 7},     {10, 7, 7, 5}, {9, 4, 9, 11},
                          {9, 11, 23, 11},  {1, 1, 5, 3},      {5, 3, 1, 1},  {64, 48, 90, 67},
                          {13, 13, 12, 29}, {40, 150, 57, 301}};
    std::mt19937 random(5);
    for (const Masks& m : layouts) {
        PixelFormat& f = format_for(m);
        PixelLayout layout;
        ASSERT_TRUE(make_layout(m.bpp, m.red, m.green, m.blue, &layout));
        const int32_t bytes = m.bpp / 8;
        for (const Size& z : sizes) {
            SCOPED_TRACE(testing::Message() << m.name << " " << z.src_w << "x" << z.src_h << " to "
                                            << z.dst_w << "x" << z.dst_h);
            const ptrdiff_t stride = z.src_w + 2;  // source rows wider than the block
            std::vector<uint32_t> src(size_t(stride) * z.src_h);
            for (uint32_t& p : src)
                p = random() & 0xFFFFFF;
            const ptrdiff_t frame_pitch = z.src_w * bytes;
            std::vector<uint8_t> frame(size_t(frame_pitch) * z.src_h);
            convert_rows(f, frame.data(), frame_pitch, src.data(), stride, z.src_w, z.src_h);
            const PixelView frame_view{frame.data(), z.src_w, z.src_h, frame_pitch, layout};

            // Streamed or not; a pitch that leaves rows unaligned, and one that keeps them
            // on whole pixels with the block at an odd column.
            for (const auto& [stream, threads] : {std::pair{false, 1}, {true, 1}, {true, 3}}) {
                // A pool that never gives up its threads, with bands of a few pixels.
                set_work_threads(threads, std::chrono::seconds(10), 64);
                for (int32_t pad : {1, 4}) {
                    SCOPED_TRACE(testing::Message() << "stream " << stream << " pad " << pad
                                                    << " threads " << threads);
                    const int32_t left = 3, top = 2;
                    const ptrdiff_t pitch = (z.dst_w + left + 2) * bytes + pad;
                    const int32_t rows = z.dst_h + top + 1;
                    std::vector<uint8_t> two_steps(size_t(pitch) * rows, 0x5A);
                    std::vector<uint8_t> one_pass = two_steps;
                    const PixelView screen{two_steps.data(), z.dst_w + left + 2, rows, pitch,
                                           layout};
                    const Rect dest{left, top, left + z.dst_w, top + z.dst_h};
                    stretch_pixels(screen, dest, dest, frame_view, frame_view.bounds());
                    stretch_convert_rows(f, one_pass.data() + top * pitch + left * bytes, pitch,
                                         z.dst_w, z.dst_h, src.data(), stride, z.src_w, z.src_h,
                                         stream);
                    ASSERT_EQ(one_pass, two_steps);
                }
            }
        }
    }
    set_work_threads(default_work_threads());
}
