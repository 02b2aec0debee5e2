#include "player/picture/picture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

Picture make_picture(int32_t w, int32_t h, const std::vector<uint32_t>& values) {
    Picture p(w, h, 0);
    p.load_pixels(values.data());
    return p;
}

std::vector<uint32_t> pixels_of(const Picture& p) {
    return std::vector<uint32_t>(p.pixels.get(), p.pixels.get() + p.pixel_count());
}

// A picture whose every pixel is different, with all three channels in use.
Picture numbered(int32_t w, int32_t h, uint32_t seed = 1) {
    Picture p(w, h, 0);
    for (size_t i = 0; i < p.pixel_count(); ++i)
        p.pixels[i] = quick_next32(seed) & 0xFFFFFF;
    return p;
}

// Straight per-pixel forms of the operations, to hold the fast loops against.
uint32_t plane_pixel(const Picture& src, int64_t u, int64_t v) {
    auto fold = [](int64_t a, int64_t n) {
        int64_t m = ((a % (2 * n)) + 2 * n) % (2 * n);
        return m < n ? m : 2 * n - 1 - m;
    };
    return src.pixel(static_cast<int32_t>(fold(u, src.width)),
                     static_cast<int32_t>(fold(v, src.height)));
}

}  // namespace

TEST(QuickRandom, StepsFromZero) {
    uint32_t s = 0;
    EXPECT_EQ(quick_next32(s), 907633385u);
    EXPECT_EQ(quick_next32(s), 3656904518u);
    EXPECT_EQ(quick_next32(s), 2748949287u);
    s = 0;
    EXPECT_EQ(quick_next16(s), 13849u);
    EXPECT_EQ(s, 907633385u);
    EXPECT_EQ(quick_next16(s), 55799u);
    s = 0;
    EXPECT_EQ(quick_next8(s), 54u);
    EXPECT_EQ(quick_next8(s), 217u);
}

TEST(NumberConventions, TruncationNearestAndSaturation) {
    EXPECT_EQ(trunc_int(2.9), 2);
    EXPECT_EQ(trunc_int(-2.9), -2);
    EXPECT_EQ(nearest_int(2.5), 3);
    EXPECT_EQ(nearest_int(-2.5), -3);
    EXPECT_EQ(nearest_int(-1.5), -2);
    EXPECT_EQ(nearest_int(2.4999), 2);
    EXPECT_EQ(trunc_int(1e300), INT32_MAX);
    EXPECT_EQ(trunc_int(-1e300), INT32_MIN);
    EXPECT_EQ(trunc_int(0.0 / 0.0), 0);
    // Sizes and range ends keep their sign and never collapse to 0.
    EXPECT_EQ(scale_keeping_sign(0, 3.0), 0);
    EXPECT_EQ(scale_keeping_sign(1, 0.1), 1);
    EXPECT_EQ(scale_keeping_sign(-1, 0.1), -1);
    EXPECT_EQ(scale_keeping_sign(2, 0.5), 1);
    EXPECT_EQ(scale_keeping_sign(-3, 0.5), -2);
    EXPECT_EQ(scale_keeping_sign(640, 1.5), 960);
}

TEST(Picture, ConstructionFillAndEmpty) {
    Picture empty;
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 0);
    EXPECT_EQ(empty.pixels, nullptr);

    Picture p(3, 2, 0xAB123456);
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.height, 2);
    EXPECT_EQ(pixels_of(p), std::vector<uint32_t>(6, 0x123456));
    p.fill(0xFFFFFFFF);
    EXPECT_EQ(pixels_of(p), std::vector<uint32_t>(6, 0xFFFFFF));

    p.allocate(-4, 5, 7);
    EXPECT_EQ(p.width, 0);
    EXPECT_EQ(p.height, 0);
    EXPECT_EQ(p.pixels, nullptr);
    p.fill(1);  // nothing to fill, nothing to crash
}

TEST(Picture, CopiesAreDeepAndExact) {
    Picture a = numbered(4, 3);
    Picture b(a);
    EXPECT_EQ(pixels_of(a), pixels_of(b));
    EXPECT_NE(a.pixels.get(), b.pixels.get());
    b.pixels[0] ^= 1;
    EXPECT_NE(a.pixels[0], b.pixels[0]);

    const std::vector<uint32_t> a_pixels = pixels_of(a);
    a.assign(a);  // self-assignment leaves the picture alone
    EXPECT_EQ(pixels_of(a), a_pixels);

    Picture moved(std::move(a));
    EXPECT_EQ(pixels_of(moved), a_pixels);
    EXPECT_EQ(a.width, 0);  // NOLINT: the moved-from state is defined
    EXPECT_EQ(a.height, 0);
    a = std::move(moved);
    EXPECT_EQ(pixels_of(a), a_pixels);
    EXPECT_EQ(moved.pixel_count(), 0u);  // NOLINT: the moved-from state is defined
}

TEST(Picture, ScaledCopyAndAssignAcrossSizes) {
    const uint32_t p = 0x010203, q = 0x0A0B0C, a = 1, b = 2, c = 3, d = 4;
    // Shrunk below one pixel: still 1 × 1, holding the top-left pixel.
    Picture small(make_picture(3, 2, {a, b, c, d, p, q}), 0.1, 0.1);
    EXPECT_EQ(small.width, 1);
    EXPECT_EQ(small.height, 1);
    EXPECT_EQ(small.pixel(0, 0), a);

    Picture wide(4, 1, 0);
    wide.assign(make_picture(2, 1, {p, q}));
    EXPECT_EQ(pixels_of(wide), (std::vector<uint32_t>{p, p, q, q}));

    Picture narrow(2, 1, 0);
    narrow.assign(make_picture(4, 1, {a, b, c, d}));
    EXPECT_EQ(pixels_of(narrow), (std::vector<uint32_t>{a, c}));

    // nearest(2.5) = 3 columns, nearest(1.5) = 2 rows.
    Picture grown(make_picture(2, 1, {p, q}), 1.25, 1.5);
    EXPECT_EQ(grown.width, 3);
    EXPECT_EQ(grown.height, 2);
    // fx = 2/3: columns trunc(0), trunc(0.67), trunc(1.33) → p p q, row 0 repeated.
    EXPECT_EQ(pixels_of(grown), (std::vector<uint32_t>{p, p, q, p, p, q}));

    Picture from_empty(Picture(), 2.0, 2.0);
    EXPECT_EQ(from_empty.width, 1);
    EXPECT_EQ(from_empty.pixel(0, 0), 0u);
}

TEST(Picture, ResampleRectMatchesPerPixelFormula) {
    struct Case {
        int32_t x0, y0, x1, y1, sx0, sy0, sx1, sy1;
    };
    const Case cases[] = {
        {0, 0, 15, 10, 0, 0, 6, 4},  // enlarge, rows repeat
        {2, 1, 6, 3, 1, 1, 12, 9},   // shrink
        {0, 0, 2, 9, 3, 0, 9, 2},    // shrink one way, enlarge the other
        {5, 5, 5, 5, 0, 0, 12, 9},   // a single pixel
        {1, 2, 13, 2, 0, 4, 12, 4},  // one row, same width: plain copy
        {0, 0, 12, 9, 0, 0, 12, 9},  // same size
    };
    const Picture src = numbered(13, 10, 7);
    for (const Case& k : cases) {
        Picture dst = numbered(16, 13, 99);
        Picture expected(dst);
        double fx = double(k.sx1 - k.sx0 + 1) / (k.x1 - k.x0 + 1);
        double fy = double(k.sy1 - k.sy0 + 1) / (k.y1 - k.y0 + 1);
        for (int32_t y = k.y0; y <= k.y1; ++y)
            for (int32_t x = k.x0; x <= k.x1; ++x)
                expected.row(y)[x] = src.pixel(k.sx0 + trunc_int((x - k.x0) * fx),
                                               k.sy0 + trunc_int((y - k.y0) * fy));
        dst.resample_rect(k.x0, k.y0, k.x1, k.y1, src, k.sx0, k.sy0, k.sx1, k.sy1);
        EXPECT_EQ(pixels_of(dst), pixels_of(expected)) << k.x0 << "," << k.y0 << " " << k.x1;
    }
}

TEST(Picture, ResampleRectRejectsBadRectangles) {
    const Picture src = numbered(4, 4);
    const int32_t bad[][8] = {
        {2, 0, 1, 3, 0, 0, 3, 3},   // empty destination
        {0, 0, 3, 3, 2, 0, 1, 3},   // empty source
        {-1, 0, 3, 3, 0, 0, 3, 3},  // destination off the left
        {0, 0, 5, 3, 0, 0, 3, 3},   // destination past the right
        {0, 0, 3, 3, 0, 0, 3, 4},   // source past the bottom
        {0, 0, 3, 3, 0, -1, 3, 3},  // source above the top
    };
    for (const auto& k : bad) {
        Picture dst(5, 4, 0x111111);
        dst.resample_rect(k[0], k[1], k[2], k[3], src, k[4], k[5], k[6], k[7]);
        EXPECT_EQ(pixels_of(dst), std::vector<uint32_t>(20, 0x111111));
    }
}

TEST(Picture, LoadAndFlippedCopy) {
    Picture p = make_picture(2, 3, {1, 2, 3, 4, 5, 6});
    std::vector<uint32_t> out(6, 0xDEAD);
    p.copy_flipped_to(out.data());
    EXPECT_EQ(out, (std::vector<uint32_t>{5, 6, 3, 4, 1, 2}));
}

TEST(Picture, CopyAndAverageTouchOnlyTheirRectangle) {
    const Picture src = make_picture(3, 2, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60});
    Picture dst(4, 3, 0x000001);
    dst.copy_rect(2, 1, src, 1, 0, 2, 1);                               // 2 × 2 block onto (2, 1)
    EXPECT_EQ(pixels_of(dst), (std::vector<uint32_t>{1, 1, 1, 1,        //
                                                     1, 1, 0x20, 0x30,  //
                                                     1, 1, 0x50, 0x60}));
    Picture avg(4, 3, 0x000001);
    avg.average_rect(0, 0, src, 0, 1, 1, 1);  // one row of two onto (0, 0)
    // ⌊0x40/2⌋ + ⌈1/2⌉ = 0x21, ⌊0x50/2⌋ + 1 = 0x29
    EXPECT_EQ(pixels_of(avg), (std::vector<uint32_t>{0x21, 0x29, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
}

TEST(Picture, AverageIsFloorHalfSourcePlusCeilHalfDestinationPerChannel) {
    // Every pair of channel values, in each of the three channel positions at once.
    Picture src(256, 256, 0), dst(256, 256, 0);
    for (int32_t d = 0; d < 256; ++d)
        for (int32_t s = 0; s < 256; ++s) {
            src.row(d)[s] = uint32_t(s) << 16 | uint32_t(255 - s) << 8 | uint32_t(s);
            dst.row(d)[s] = uint32_t(d) << 16 | uint32_t(d) << 8 | uint32_t(255 - d);
        }
    dst.average_rect(0, 0, src, 0, 0, 255, 255);
    for (int32_t d = 0; d < 256; ++d)
        for (int32_t s = 0; s < 256; ++s) {
            auto blend = [](int32_t sv, int32_t dv) { return uint32_t(sv / 2 + (dv + 1) / 2); };
            uint32_t want = blend(s, d) << 16 | blend(255 - s, d) << 8 | blend(s, 255 - d);
            ASSERT_EQ(dst.row(d)[s], want) << s << " onto " << d;
        }
    Picture one = make_picture(1, 1, {0xFF0001});
    one.average_rect(0, 0, make_picture(1, 1, {0x010003}), 0, 0, 0, 0);
    EXPECT_EQ(one.pixel(0, 0), 0x800002u);  // (1, 0, 3) onto (255, 0, 1) gives (128, 0, 2)
}

TEST(ClipBlit, CasesAgainstBothPictures) {
    struct Case {
        int32_t dw, dh, dx, dy, sw, sh, sx0, sy0, sx1, sy1;
        bool result;
        int32_t out_dx, out_dy, out_sx0, out_sy0, out_sx1, out_sy1;
    };
    const Case cases[] = {
        // inside: unchanged
        {10, 10, 2, 3, 8, 8, 1, 1, 4, 5, true, 2, 3, 1, 1, 4, 5},
        // off the destination's left: the source start moves right by 2
        {10, 10, -2, 0, 8, 8, 0, 0, 5, 5, true, 0, 0, 2, 0, 5, 5},
        // source starting before its own picture and destination off the top: larger shift wins
        {10, 10, 1, -1, 8, 8, -3, 0, 3, 3, true, 4, 0, 0, 1, 3, 3},
        // past the destination's right and bottom edges
        {10, 10, 7, 8, 8, 8, 0, 0, 5, 5, true, 7, 8, 0, 0, 2, 1},
        // past the source's own right edge, the tighter of the two cuts wins
        {10, 10, 0, 0, 8, 8, 4, 0, 12, 0, true, 0, 0, 4, 0, 7, 0},
        {10, 10, 7, 0, 8, 8, 4, 0, 12, 0, true, 7, 0, 4, 0, 6, 0},
        // wholly outside the destination
        {10, 10, 10, 0, 8, 8, 0, 0, 3, 3, false, 0, 0, 0, 0, 0, 0},
        {10, 10, -5, 0, 8, 8, 0, 0, 3, 3, false, 0, 0, 0, 0, 0, 0},
        // empty source rectangle
        {10, 10, 0, 0, 8, 8, 3, 0, 2, 3, false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        int32_t dx = k.dx, dy = k.dy, sx0 = k.sx0, sy0 = k.sy0, sx1 = k.sx1, sy1 = k.sy1;
        bool r = clip_blit(k.dw, k.dh, dx, dy, k.sw, k.sh, sx0, sy0, sx1, sy1);
        ASSERT_EQ(r, k.result) << k.dx << "," << k.dy;
        if (!r) continue;
        EXPECT_EQ(dx, k.out_dx);
        EXPECT_EQ(dy, k.out_dy);
        EXPECT_EQ(sx0, k.out_sx0);
        EXPECT_EQ(sy0, k.out_sy0);
        EXPECT_EQ(sx1, k.out_sx1);
        EXPECT_EQ(sy1, k.out_sy1);
    }
}

TEST(ClipBlit, CentreBlitCropsOrPlacesTheWholeSource) {
    struct Case {
        int32_t sw, sh, dx, dy, sx0, sx1, sy0, sy1;
    };
    const Case cases[] = {
        {6, 6, 0, 0, 1, 4, 1, 4},  // dx = dy = −1 before clipping
        {5, 5, 0, 0, 0, 3, 0, 3},  // 2 − 2 = 0: the last row and column fall off
        {2, 1, 1, 2, 0, 1, 0, 0},  // smaller: centred inside
    };
    for (const Case& k : cases) {
        int32_t dx = 77, dy = 77, sx0 = 9, sy0 = 9, sx1 = -9, sy1 = -9;
        ASSERT_TRUE(centre_blit(4, 4, dx, dy, k.sw, k.sh, sx0, sy0, sx1, sy1));
        EXPECT_EQ(dx, k.dx);
        EXPECT_EQ(dy, k.dy);
        EXPECT_EQ(sx0, k.sx0);
        EXPECT_EQ(sx1, k.sx1);
        EXPECT_EQ(sy0, k.sy0);
        EXPECT_EQ(sy1, k.sy1);
    }
}

TEST(Picture, ClippedCopyAndAverage) {
    const Picture src = make_picture(3, 1, {0x10, 0x20, 0x30});
    Picture dst(2, 2, 0x000002);
    dst.copy_rect_clipped(-1, 1, src, 0, 0, 2, 0);
    EXPECT_EQ(pixels_of(dst), (std::vector<uint32_t>{2, 2, 0x20, 0x30}));
    dst.average_rect_clipped(1, 0, src, 0, 0, 2, 0);
    EXPECT_EQ(pixels_of(dst), (std::vector<uint32_t>{2, 0x09, 0x20, 0x30}));
    dst.copy_rect_clipped(2, 0, src, 0, 0, 2, 0);  // wholly outside: nothing
    EXPECT_EQ(pixels_of(dst), (std::vector<uint32_t>{2, 0x09, 0x20, 0x30}));
}

TEST(Picture, MirrorTileOneRow) {
    const uint32_t a = 0xA, b = 0xB, c = 0xC;
    const Picture src = make_picture(3, 1, {a, b, c});
    struct Case {
        int32_t x0;
        std::vector<uint32_t> row;
    };
    const Case cases[] = {
        {0, {a, b, c, c}}, {-1, {a, a, b, c}}, {6, {a, b, c, c}},
        {2, {c, c, b, a}}, {4, {b, a, a, b}},  {-7, {a, a, b, c}},
    };
    for (const Case& k : cases) {
        Picture dst(4, 1, 0);
        dst.mirror_tile_from(src, k.x0, 0);
        EXPECT_EQ(pixels_of(dst), k.row) << "x0 = " << k.x0;
    }
    // Much wider than the source: …a b c c b a a b c…
    Picture long_row(9, 1, 0);
    long_row.mirror_tile_from(src, 0, 0);
    EXPECT_EQ(pixels_of(long_row), (std::vector<uint32_t>{a, b, c, c, b, a, a, b, c}));
}

TEST(Picture, MirrorTileMatchesThePlane) {
    const Picture src = numbered(5, 3, 3);
    const int32_t origins[][2] = {{0, 0}, {-1, -1}, {7, 2}, {-23, 14}, {10, 6}, {1000003, -99991}};
    for (const auto& o : origins) {
        Picture dst = numbered(17, 11, 5);
        dst.mirror_tile_from(src, o[0], o[1]);
        for (int32_t y = 0; y < dst.height; ++y)
            for (int32_t x = 0; x < dst.width; ++x)
                ASSERT_EQ(dst.pixel(x, y), plane_pixel(src, int64_t{o[0]} + x, int64_t{o[1]} + y))
                    << "origin " << o[0] << "," << o[1] << " at " << x << "," << y;
    }
    // Rows on their own: the plane there, the other rows untouched; rows beyond are left out.
    const struct {
        int32_t first, last;
    } rows[] = {{0, 10}, {3, 3}, {4, 9}, {-5, 2}, {8, 40}, {6, 5}};
    for (const auto& r : rows) {
        Picture dst = numbered(17, 11, 5);
        const Picture before = numbered(17, 11, 5);
        dst.mirror_tile_rows_from(src, -23, 14, r.first, r.last);
        for (int32_t y = 0; y < dst.height; ++y)
            for (int32_t x = 0; x < dst.width; ++x)
                ASSERT_EQ(dst.pixel(x, y), y >= r.first && y <= r.last
                                               ? plane_pixel(src, x - 23, y + 14)
                                               : before.pixel(x, y))
                    << "rows " << r.first << "…" << r.last << " at " << x << "," << y;
    }
    Picture dst(3, 3, 0x55);
    dst.mirror_tile_from(Picture(), 0, 0);  // an empty source leaves the view alone
    EXPECT_EQ(pixels_of(dst), std::vector<uint32_t>(9, 0x55));
}
