/*
 * Checks the picture colour steps against values worked out by hand: transforms, their random
 * making and mixing, contrast, brightness and dither. The steps change a picture in place, so
 * tests that expect no change keep a copy first. Most inputs are one-row pictures or a transform
 * that changes nothing, with single fields altered. The random steps are also checked as a
 * sequence: carrying on from a returned or advanced state must give what one unbroken run gives.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/random_generator.h"
#include "player/engine/colour_steps.h"

namespace {

uint32_t rgb(int r, int g, int b) {
    // Nothing is limited here, so each argument must already lie in 0…255 or it spills into the
    // neighbouring channel.
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

Picture strip(std::initializer_list<uint32_t> pixels) {
    Picture p(int32_t(pixels.size()), 1, 0);
    int i = 0;
    for (uint32_t v : pixels)
        p.pixels[i++] = v;
    return p;
}

// The window lo 0, hi 255 lets every value through and the weights pick the matching input; add
// stays 0 from the empty initialiser.
ColorRecord identity() {
    ColorRecord r{};
    for (int out = 0; out < 3; ++out) {
        for (int in = 0; in < 3; ++in) {
            r.output[out].input[in] = {0, 255};
            r.output[out].weight[in] = in == out ? 1.0 : 0.0;
        }
    }
    return r;
}

}  // namespace

TEST(ColourTransform, IdentityAndWindows) {
    Picture p = strip({rgb(0, 0, 0), rgb(1, 128, 255), rgb(200, 100, 50)});
    Picture before(p);
    apply_colour_transform(p, identity());
    EXPECT_EQ(std::memcmp(p.pixels.get(), before.pixels.get(), 12), 0);

    // Red output from the red input through a window lo 100, hi 50.
    ColorRecord r = identity();
    r.output[channel_red].input[channel_red] = {100, 50};
    struct Case {
        int in, out;
    };
    // hi is the height of the window, not its upper end: up to lo the result is 0, then it climbs
    // by one per step to 50 at input 150 and stays there.
    for (Case c : {Case{0, 0}, {100, 0}, {101, 1}, {149, 49}, {150, 50}, {255, 50}}) {
        Picture one = strip({rgb(c.in, 0, 0)});
        apply_colour_transform(one, r);
        EXPECT_EQ(one.pixels[0] >> 16, uint32_t(c.out)) << c.in;
    }
    // A negative hi gives hi itself at and above lo, then the sum is limited to 0.
    r.output[channel_red].input[channel_red] = {10, -5};
    // The add keeps the negative window value visible: 5 lies below lo and gives 0 + 20, while 10
    // gives −5 + 20 = 15.
    r.output[channel_red].add = 20;
    Picture two = strip({rgb(5, 0, 0), rgb(10, 0, 0)});
    apply_colour_transform(two, r);
    EXPECT_EQ(two.pixels[0] >> 16, 20u);
    EXPECT_EQ(two.pixels[1] >> 16, 15u);
}

TEST(ColourTransform, SumTruncatesTowardZeroThenAddsAndLimits) {
    ColorRecord r = identity();
    r.output[channel_green].weight[channel_green] = -0.5;
    r.output[channel_green].add = 10;
    r.output[channel_blue].weight[channel_blue] = 3.0;
    Picture p = strip({rgb(0, 3, 100)});
    apply_colour_transform(p, r);
    // trunc(-1.5) = -1, + 10 = 9; 300 is limited to 255.
    EXPECT_EQ(p.pixels[0], rgb(0, 9, 255));
}

TEST(RandomColour, PowersAndSeeds) {
    ColorRecord zero{}, one{}, eight{};
    // One seed for all three powers, so that their draws can be compared.
    make_random_colour(zero, 1234, 0);
    make_random_colour(one, 1234, 1);
    make_random_colour(eight, 1234, 8);
    bool windows_differ = false;
    for (int out = 0; out < 3; ++out) {
        for (int in = 0; in < 3; ++in) {
            EXPECT_EQ(zero.output[out].input[in].lo, 0);
            EXPECT_EQ(zero.output[out].input[in].hi, 255);
            EXPECT_LE(std::abs(zero.output[out].weight[in]), 1.0);
            EXPECT_LE(std::abs(one.output[out].weight[in]), 1.0);
            EXPECT_LE(std::abs(eight.output[out].weight[in]), 128.0);
            const auto& range = one.output[out].input[in];
            EXPECT_GE(range.lo, 0);
            EXPECT_LE(range.lo + range.hi, 255) << "lo = min(a, b), hi = |a − b|";
            windows_differ |= range.hi != 255;
        }
    }
    // The bounds above would also hold for windows left fully open, so at least one must have been
    // narrowed.
    EXPECT_TRUE(windows_differ);
    // Power 8 scales the same draws by 128.
    EXPECT_DOUBLE_EQ(eight.output[1].weight[2] + 128.0, (one.output[1].weight[2] + 1.0) * 128.0);

    // The seed moved on by 30 gives the transform of draws 31 to 60.
    RandomGenerator g(32);
    g.state = 1234;
    for (int i = 0; i < 30; ++i)
        g.next32();
    ColorRecord next{}, again{};
    // Jumping the seed ahead by 30 must land on the same state as the 30 single draws above.
    make_random_colour(next, advance_value(1234, 30), 3);
    make_random_colour(again, g.state, 3);
    EXPECT_EQ(std::memcmp(&next, &again, sizeof next), 0);
}

TEST(RandomColour, AddKeepsPartOfTheRangeVisible) {
    for (uint32_t seed = 1; seed < 200; ++seed) {
        ColorRecord r{};
        make_random_colour(r, seed * 7919, 4);
        for (const ChannelMap& map : r.output) {
            // The sum when every input is at or above its window, where each window gives its hi.
            int s = int(map.input[0].hi * map.weight[0] + map.input[1].hi * map.weight[1] +
                        map.input[2].hi * map.weight[2]);
            // The add may push the range to either limit but not past it. For s = 100 it lies in
            // −100…255, for s = −100 in 0…355.
            int base = s >= 0 ? -s : 0;
            EXPECT_GE(map.add, base);
            EXPECT_LE(map.add, base + 255 + std::abs(s));
        }
    }
}

TEST(MixColourTransforms, EndsAndMiddle) {
    ColorRecord a = identity(), b{};
    for (ChannelMap& map : a.output) {
        // Odd numbers, so that halving leaves a fraction and shows how it is rounded.
        map.input[0] = {101, 101};
        map.add = 101;
        map.reserved = 7;
    }
    for (ChannelMap& map : b.output) {
        map.input[0] = {101, 51};
        map.weight[0] = 2.0;
        map.add = -9;
        map.reserved = 9;
    }
    ColorRecord m = a;
    mix_colour_transforms(m, b, 0);
    EXPECT_EQ(std::memcmp(&m, &a, sizeof m), 0);

    m = a;
    mix_colour_transforms(m, b, -100);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(m.output[c].input[0].lo, 101);
        EXPECT_EQ(m.output[c].input[0].hi, 51);
        EXPECT_DOUBLE_EQ(m.output[c].weight[0], 2.0);
        EXPECT_EQ(m.output[c].add, -9);
        EXPECT_EQ(m.output[c].reserved, 7) << "the reserved word is a's";
    }

    m = a;
    // Each share is truncated before the two are added: hi is trunc(50.5) + trunc(25.5) = 75, and
    // −4.5 becomes −4, not −5.
    mix_colour_transforms(m, b, -50);
    EXPECT_EQ(m.output[0].input[0].lo, 100) << "trunc(50.5) + trunc(50.5)";
    EXPECT_EQ(m.output[0].input[0].hi, 75);
    EXPECT_EQ(m.output[0].add, 50 + -4);
}

TEST(Contrast, PushesAwayFromMidGrey) {
    Picture p = strip({rgb(64, 64, 64), rgb(128, 128, 128), rgb(200, 200, 200), rgb(0, 0, 0)});
    Picture dead(p);
    // An amount this close to zero must leave every byte alone.
    apply_contrast(dead, 0.00005);
    EXPECT_EQ(std::memcmp(dead.pixels.get(), p.pixels.get(), 16), 0);
    // The results fit a doubled distance from 128: 64 falls to 0, and 200 would reach 272 and is
    // limited to 255.
    apply_contrast(p, 1.0);
    EXPECT_EQ(p.pixels[0], rgb(0, 0, 0));
    EXPECT_EQ(p.pixels[1], rgb(128, 128, 128));
    EXPECT_EQ(p.pixels[2], rgb(255, 255, 255));
    EXPECT_EQ(p.pixels[3], rgb(0, 0, 0));
}

TEST(Brightness, Table) {
    struct Case {
        double b;
        int in, out;
    };
    // Between 0 and 1 the value is scaled and rounded: 255 × 0.5 = 127.5 gives 128. Above 1 it
    // moves towards white, and a negative factor inverts first: 55 becomes 200, then 100 at −0.5.
    const Case cases[] = {
        {0.5, 255, 128}, {0.5, 1, 1},       {0.5, 3, 2},     {1.5, 0, 127},
        {1.5, 255, 255}, {-1, 10, 245},     {3, 17, 255},    {-3, 17, 255},
        {0, 200, 0},     {1.00005, 77, 77}, {-0.5, 55, 100},
    };
    for (const Case& c : cases) {
        Picture p = strip({rgb(c.in, c.in, c.in)});
        apply_brightness(p, c.b);
        EXPECT_EQ(p.pixels[0], rgb(c.out, c.out, c.out)) << "b " << c.b << " in " << c.in;
    }
}

TEST(Dither, NoiseSpansOneStepOfThePrecision) {
    Picture flat(64, 64, rgb(128, 128, 128));
    // At 8 bits there is nothing to dither, so no draw is used and the state comes back unchanged.
    EXPECT_EQ(dither_picture(flat, 8, 42), 42u);
    EXPECT_EQ(flat.pixels[100], rgb(128, 128, 128));

    struct Case {
        int bits, lo, hi;
    };
    // The noise has 2^(8 − bits) values, 8 of them for 5 bits, but no more than 256, as −2 bits
    // shows.
    for (Case c : {Case{7, 0, 1}, {5, -3, 4}, {-2, -127, 128}}) {
        Picture p(64, 64, rgb(127, 127, 127));  // room for −127…128 without limiting
        uint32_t state = dither_picture(p, c.bits, 0);
        EXPECT_NE(state, 0u);
        int lo = 999, hi = -999;
        for (size_t i = 0; i < p.pixel_count(); ++i) {
            int r = int(p.pixels[i] >> 16), g = int((p.pixels[i] >> 8) & 0xFF),
                b = int(p.pixels[i] & 0xFF);
            EXPECT_TRUE(r == g && g == b) << "one draw per pixel for all three channels";
            lo = std::min(lo, r - 127);
            hi = std::max(hi, r - 127);
        }
        EXPECT_EQ(lo, c.lo) << c.bits;
        EXPECT_EQ(hi, c.hi) << c.bits;
    }
    // Same input, same state: same pattern; and the state continues the sequence.
    Picture a(8, 8, 0), b(8, 8, 0);
    uint32_t after_a = dither_picture(a, 4, 0);
    // Two bands of four rows match the whole picture only because the second starts from the state
    // the first returned.
    uint32_t after_b = dither_rect(b, 0, 0, 7, 3, 4, 0);
    after_b = dither_rect(b, 0, 4, 7, 7, 4, after_b);
    EXPECT_EQ(after_a, after_b);
    EXPECT_EQ(std::memcmp(a.pixels.get(), b.pixels.get(), 64 * 4), 0);
}
