#include "player/engine/colour_mixer.h"

#include <gtest/gtest.h>

#include "tests/support/engine_pictures.h"

#include <array>
#include <vector>

namespace {}  // namespace

TEST(WeightTables, ClampedAndExtendedConversions) {
    WeightTables t;
    t.set_weights(1, 1, 1, 0.5, 0.5, 0.5);  // all in [0, 1]: clamped
    EXPECT_EQ(t.src_r[255], 127);
    EXPECT_EQ(t.dst_r[255], 255);
    EXPECT_EQ(t.src_b[3], 1);
    t.set_weights(0.71, 0.2, 0.0, 0.29, 0.8, 1.0);
    EXPECT_EQ(t.src_r[100], 29);  // 28.999999999999996 lifted over the integer
    EXPECT_EQ(t.dst_r[100], 71);
    EXPECT_EQ(t.dst_b[200], 0);
    EXPECT_EQ(t.src_b[200], 200);

    t.set_weights(1, 1, 1, 1.2, 1, -0.5);  // one weight outside [0, 1]: extended, no limits
    EXPECT_EQ(t.src_r[10], 11);            // 12.0 − 0.1 truncated
    EXPECT_EQ(t.src_r[255], 305);          // 306 − 0.1
    EXPECT_EQ(t.dst_r[255], 254);          // 255 − 0.1: the extended mode loses the top value
    EXPECT_EQ(t.dst_r[0], 0);
    EXPECT_EQ(t.src_b[10], -4);     // −5 + 0.1
    EXPECT_EQ(t.src_b[255], -127);  // −127.5 + 0.1
}

TEST(WeightTables, MixRectWeighsAndLimitsEachChannel) {
    WeightTables t;
    t.set_weights(1, 1, 0.5, 1, 0.25, 0.5);  // red sums over 255
    Picture out(3, 2, rgb(200, 100, 10));
    const Picture src(2, 2, rgb(100, 40, 31));
    out.row(0)[0] = rgb(1, 2, 3);
    t.mix_rect(out, 1, 0, src, 0, 1, 1, 1);  // one row of two onto (1, 0)
    const uint32_t mixed = rgb(255, 100 + 10, 5 + 15);
    EXPECT_EQ(pixels_of(out), (std::vector<uint32_t>{rgb(1, 2, 3), mixed, mixed, rgb(200, 100, 10),
                                                     rgb(200, 100, 10), rgb(200, 100, 10)}));

    t.set_weights(1, 1, 1, -2, 0, 2);  // extended: red below 0, blue above 255
    Picture o = single(rgb(100, 50, 200));
    t.mix_rect(o, 0, 0, single(rgb(90, 90, 90)), 0, 0, 0, 0);
    // red 99 + (−180 + 0.1 → −179) < 0; green 49 + 0; blue 199 + 179 > 255
    EXPECT_EQ(o.pixel(0, 0), rgb(0, 49, 255));
}

TEST(MixerTables, PackedCrossfadeMatchesTheWeightedSum) {
    // For factors in [0, 1] the per-term limits of the packed tables and the limited sums of
    // mix_rect must agree on every pixel.
    const double factors[][3] = {
        {0.25, 0.25, 0.25}, {0.3, 0.71, 0.9}, {0.0, 1.0, 0.5}, {0.01, 0.99, 0.35}, {1.0, 0.0, 0.0}};
    const Picture src = numbered(64, 48, 11);
    auto tables = std::make_unique<MixerTables>();
    for (const auto& f : factors) {
        tables->build(f[0], f[1], f[2]);
        Picture packed = numbered(70, 50, 12);
        Picture plain(packed);
        tables->crossfade_rect(packed, 3, 1, src, 0, 0, 63, 47);
        tables->mix_rect(plain, 3, 1, src, 0, 0, 63, 47);
        EXPECT_EQ(pixels_of(packed), pixels_of(plain)) << f[0] << "," << f[1] << "," << f[2];
    }
}

TEST(MixerTables, OutOfRangeFactorsLimitEachTerm) {
    // A factor above 1: the destination term falls below 0 and is limited on its own, so the
    // result is the limited source term, not the limited sum.
    auto tables = std::make_unique<MixerTables>();
    tables->build(1.5, 0.5, 0.5);
    Picture out = single(rgb(255, 10, 10));
    tables->crossfade_rect(out, 0, 0, single(rgb(200, 30, 30)), 0, 0, 0, 0);
    // red: limit(−127) + limit(300 − 0.1) = 0 + 255; green/blue: 5 − 0.1 → 4, 15 − 0.1 → 14
    EXPECT_EQ(out.pixel(0, 0), rgb(255, 18, 18));
}

TEST(ColourMixer, SpecialFactorsCopyAverageOrLeaveAlone) {
    const Picture src = numbered(4, 3, 21);
    const Picture start = numbered(4, 3, 22);
    struct Case {
        double f;
        const char* what;
    };
    for (const Case& k : {Case{0.0, "none"}, Case{1.0, "copy"}, Case{0.5, "average"}}) {
        ColourMixer m;
        m.set_factors(k.f, k.f, k.f);
        EXPECT_EQ(m.tables, nullptr) << k.what;
        Picture out(start);
        m.apply_region(out, src, 1, 1, 2, 2);
        Picture expected(start);
        if (k.f == 1.0) expected.copy_rect(1, 1, src, 1, 1, 2, 2);
        if (k.f == 0.5) expected.average_rect(1, 1, src, 1, 1, 2, 2);
        EXPECT_EQ(pixels_of(out), pixels_of(expected)) << k.what;
        if (k.f != 0.0) {
            EXPECT_NE(pixels_of(out), pixels_of(start)) << k.what;
        }
    }
    // The average takes half of the source downwards and half of the destination upwards.
    ColourMixer half;
    half.set_factors(0.5, 0.5, 0.5);
    Picture o = single(rgb(255, 0, 1));
    half.apply_region(o, single(rgb(1, 0, 3)), 0, 0, 0, 0);
    EXPECT_EQ(o.pixel(0, 0), rgb(128, 0, 2));
}

TEST(ColourMixer, TableCrossfade) {
    ColourMixer m;
    m.set_factors(0.25, 0.25, 0.25);
    ASSERT_NE(m.tables, nullptr);
    Picture out = single(0);
    m.apply_region(out, single(0xFFFFFF), 0, 0, 0, 0);
    EXPECT_EQ(out.pixel(0, 0), rgb(63, 63, 63));

    // Mixed factors, one channel each way: red kept, green replaced, blue three quarters.
    m.set_factors(0.0, 1.0, 0.75);
    out = single(rgb(10, 20, 40));
    m.apply_region(out, single(rgb(200, 120, 200)), 0, 0, 0, 0);
    EXPECT_EQ(out.pixel(0, 0), rgb(10, 120, 10 + 150));
}

TEST(ColourMixer, RebuildsTablesOnlyWhenTheFactorsChange) {
    ColourMixer m;
    m.set_factors(0.25, 0.25, 0.25);
    MixerTables* tables = m.tables.get();
    tables->src_red[255] = 0;  // a mark that only a rebuild removes
    m.set_factors(0.25, 0.25, 0.25);
    EXPECT_EQ(m.tables.get(), tables);
    EXPECT_EQ(tables->src_red[255], 0u);
    // Special factors do not touch the tables, and coming back to the old factors rebuilds them
    // because the stored factors changed in between.
    m.set_factors(1.0, 1.0, 1.0);
    EXPECT_EQ(tables->src_red[255], 0u);
    m.set_factors(0.25, 0.25, 0.25);
    EXPECT_EQ(tables->src_red[255], 63u << 16);
    m.set_factors(0.5, 0.25, 0.25);
    EXPECT_EQ(tables->src_red[255], 127u << 16);
    EXPECT_EQ(m.factor_r, 0.5);
}

TEST(ColourMixer, ApplyBlitClipsAgainstBothPictures) {
    const Picture src = numbered(4, 4, 31);
    for (double f : {1.0, 0.5, 0.3}) {
        ColourMixer m;
        m.set_factors(f, f, f);
        Picture dst = numbered(5, 3, 32);
        // Laid on (−1, 1): source columns 1…3 land on 0…2, rows 0…1 on 1…2.
        m.apply_blit(dst, -1, 1, src, 0, 0, 3, 3);
        Picture want = numbered(5, 3, 32);
        for (int32_t y = 1; y <= 2; ++y)
            for (int32_t x = 0; x <= 2; ++x) {
                Picture d = single(want.pixel(x, y));
                m.apply_region(d, single(src.pixel(x + 1, y - 1)), 0, 0, 0, 0);
                want.row(y)[x] = d.pixel(0, 0);
            }
        EXPECT_EQ(pixels_of(dst), pixels_of(want)) << f;
        Picture untouched = numbered(5, 3, 32);
        m.apply_blit(untouched, 5, 0, src, 0, 0, 3, 3);  // wholly outside
        EXPECT_EQ(pixels_of(untouched), pixels_of(numbered(5, 3, 32))) << f;
    }
}

TEST(ColourMixer, CopiesAreDeep) {
    ColourMixer m;
    m.set_factors(0.2, 0.6, 0.9);
    ColourMixer copy(m);
    ASSERT_NE(copy.tables, nullptr);
    EXPECT_NE(copy.tables.get(), m.tables.get());
    EXPECT_EQ(copy.factor_g, 0.6);
    m.set_factors(0.9, 0.9, 0.1);  // rebuilding the original leaves the copy alone
    const Picture src = numbered(6, 6, 41);
    Picture a = numbered(6, 6, 42), b = numbered(6, 6, 42);
    copy.apply_region(a, src, 0, 0, 5, 5);
    ColourMixer fresh;
    fresh.set_factors(0.2, 0.6, 0.9);
    fresh.apply_region(b, src, 0, 0, 5, 5);
    EXPECT_EQ(pixels_of(a), pixels_of(b));
}

TEST(MixerTables, ComputedCrossfadeMatchesTheTableLoop) {
    // Many factor sets, among them ones the fixed-point proof refuses (out of range, or entries
    // no 16-bit form gives), over pictures with stray top bytes and runs that end off a multiple
    // of four pixels: the crossfade, computed or looked up, with or without the source (whose
    // terms weights at or below 0 make all 0), must equal the table loop exactly.
    std::vector<std::array<double, 3>> sets;
    for (int r = 0; r <= 20; ++r)
        for (int g = 0; g <= 20; g += 3)
            sets.push_back({r / 20.0, g / 20.0, (20 - r) / 20.0 * 0.7});
    uint32_t seed = 99;
    for (int n = 0; n < 300; ++n) {
        auto unit = [&seed] { return (quick_next32(seed) & 0xFFFFFF) / double(0xFFFFFF); };
        sets.push_back({unit(), unit(), unit()});
    }
    for (double f : {-0.05, -0.005, -0.25, -0.125, -0.07, -0.035, -0.021, -0.01, 0.05})
        sets.push_back({f, f, f == -0.05 ? -0.1 : f});
    sets.push_back({1.5, 0.5, 0.25});
    sets.push_back({-0.25, 0.3, 2.0});
    sets.push_back({3.0, 0.5, -1.5});
    sets.push_back({-1.5, -0.9, -1.2});  // no source term, and no fixed-point form
    sets.push_back({0.2, 0.4, 0.6});
    sets.push_back({1e-9, 1 - 1e-9, 0.5});

    Picture src(67, 23, 0);
    for (size_t i = 0; i < src.pixel_count(); ++i)
        src.pixels[i] = quick_next32(seed);
    Picture start(73, 29, 0);
    for (size_t i = 0; i < start.pixel_count(); ++i)
        start.pixels[i] = quick_next32(seed);
    auto tables = std::make_unique<MixerTables>();
    int computed = 0, output_alone = 0;
    for (const auto& f : sets) {
        tables->build(f[0], f[1], f[2]);
        computed += tables->fixed_point;
        output_alone += tables->source_unused;
        for (int32_t right : {66, 64, 61}) {
            Picture fast(start), plain(start);
            tables->crossfade_rect(fast, 5, 3, src, 1, 0, right, 22);
            tables->crossfade_rect_by_tables(plain, 5, 3, src, 1, 0, right, 22);
            ASSERT_EQ(pixels_of(fast), pixels_of(plain))
                << f[0] << "," << f[1] << "," << f[2] << " right " << right;
        }
    }
    // Both paths must have run, or this test would prove nothing about one of them.
    EXPECT_GT(computed, int(sets.size()) * 3 / 4);
    EXPECT_LT(computed, int(sets.size()));
    EXPECT_GT(output_alone, 0);
}

TEST(MixerTables, ComputedCrossfadeOnEveryChannelPair) {
    // Pixel p carries d = p >> 8 and s = p & 255 in all three channels: every (d, s) pair of
    // every channel, computed against looked up.
    Picture dst(256, 256, 0), src(256, 256, 0);
    for (uint32_t p = 0; p < 65536; ++p) {
        const uint32_t d = p >> 8, s = p & 255;
        dst.pixels[p] = (p * 2654435761u & 0xFF000000) | d << 16 | d << 8 | d;
        src.pixels[p] = (p * 40503u << 24) | s << 16 | s << 8 | s;
    }
    const double factors[][3] = {
        {0.3, 0.71, 0.9}, {0.0, 1.0, 0.125}, {0.2, 0.6, 0.8}, {-0.05, -0.021, -0.25}};
    auto tables = std::make_unique<MixerTables>();
    for (const auto& f : factors) {
        tables->build(f[0], f[1], f[2]);
        ASSERT_TRUE(tables->fixed_point) << f[0] << "," << f[1] << "," << f[2];
        Picture fast(dst), plain(dst);
        tables->crossfade_rect(fast, 0, 0, src, 0, 0, 255, 255);
        tables->crossfade_rect_by_tables(plain, 0, 0, src, 0, 0, 255, 255);
        ASSERT_EQ(pixels_of(fast), pixels_of(plain)) << f[0] << "," << f[1] << "," << f[2];
    }
}
