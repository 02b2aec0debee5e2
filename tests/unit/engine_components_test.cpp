/*
 * Exercises the bit operation, colour map and move components on small in-memory pictures and
 * compares exact pixels. Each test builds a component from plain constructor numbers, applies it
 * to a rectangle whose two corners both belong to it, and checks the result against worked values,
 * a formula, plain rectangle copies or a second route through the component. A component reads
 * either the source or the output itself, as its first constructor argument says, so the two
 * pictures hold different pixels wherever that choice matters. The AVX2 switch is state shared
 * beyond a single component, and the colour map test sets it before building the components it
 * compares.
 */
#include "player/engine/components.h"

#include <gtest/gtest.h>

#include "player/picture/cpu_features.h"
#include "tests/support/engine_pictures.h"

#include <vector>

namespace {

// The pixels of p inside the rectangle and outside it, in two lists.
struct Split {
    // Both lists keep duplicates and run row by row, so comparing one with a filled vector checks
    // the number of pixels as well as their values.
    std::vector<uint32_t> inside, outside;
};
// Both corners are inclusive: 1,1 to 2,2 in a 4 × 3 picture gives 4 pixels inside and 8 outside.
Split split(const Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Split s;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            (x >= x0 && x <= x1 && y >= y0 && y <= y1 ? s.inside : s.outside)
                .push_back(p.pixel(x, y));
    return s;
}

}  // namespace

TEST(BitOpComponent, PacksClampedChannelsAndPicksItsKind) {
    // Channels outside 0…255 are limited before packing, so 300 becomes 255 and -4 becomes 0
    // instead of spilling into the neighbouring channel.
    BitOpComponent fill(0, 5, 300, -4, 16, 0, 0, 0, 0);
    EXPECT_EQ(fill.kind, ComponentKind::BitOp);
    EXPECT_EQ(fill.colour1, rgb(255, 0, 16));
    EXPECT_EQ(fill.colour2, 0u);
    // The last argument picks the kind, and 7 selects the shifted one just as 1 does elsewhere.
    // The second colour is limited too: 256, 255, -1 packs as 255, 255, 0.
    BitOpComponent shifted(1, 3, 1, 2, 3, 256, 255, -1, 7);
    EXPECT_EQ(shifted.kind, ComponentKind::ShiftedBitOp);
    EXPECT_EQ(shifted.colour1, rgb(1, 2, 3));
    EXPECT_EQ(shifted.colour2, rgb(255, 255, 0));
    EXPECT_EQ(shifted.from_output, 1);
    EXPECT_EQ(shifted.op, 3);
}

TEST(BitOpComponent, EachOperationOnARectangle) {
    const uint32_t s = rgb(18, 52, 86);
    struct Case {
        int32_t op;
        uint32_t result;
    };
    // With 240 = 0xF0 and red 18 = 0x12, operation 1 is an and (0x10 = 16), 2 an or (0xF2 = 242)
    // and 4 an exclusive or (0xE2 = 226). Operation 3 masks with the first colour and then brings
    // in the second: 16 with 1 gives 17. The other numbers, 0, 5 and -1 here, fill with the first
    // colour and ignore the pixel read.
    const Case cases[] = {
        {1, rgb(16, 48, 80)},     {2, rgb(242, 244, 246)}, {3, rgb(17, 49, 81)},
        {4, rgb(226, 196, 166)},  {0, rgb(240, 240, 240)}, {5, rgb(240, 240, 240)},
        {-1, rgb(240, 240, 240)},
    };
    Picture source(4, 3, s);
    for (const Case& k : cases) {
        BitOpComponent c(0, k.op, 240, 240, 240, 1, 1, 1, 0);
        // The background differs from all the expected results, so a pixel missed inside or
        // written outside the rectangle shows.
        Picture output(4, 3, 0x0000AA);
        c.apply(output, source, 1, 1, 2, 2);
        Split got = split(output, 1, 1, 2, 2);
        EXPECT_EQ(got.inside, std::vector<uint32_t>(4, k.result)) << "op " << k.op;
        EXPECT_EQ(got.outside, std::vector<uint32_t>(8, 0x0000AA)) << "op " << k.op;
    }
}

TEST(BitOpComponent, ReadsTheOutputWhenAsked) {
    const Picture source(3, 3, 0xFFFFFF);
    Picture output = numbered(3, 3, 5);
    // The component overwrites the pixels it reads, so the old values must be kept for the
    // comparison.
    const Picture before(output);
    // Had it read the white source instead, all nine pixels would come out as 0x00FF00, which is
    // what the second component below gives.
    BitOpComponent c(1, 4, 255, 0, 255, 0, 0, 0, 0);
    c.apply(output, source, 0, 0, 2, 2);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(output.pixels[i], before.pixels[i] ^ 0xFF00FF);
    BitOpComponent from_source(0, 4, 255, 0, 255, 0, 0, 0, 0);
    from_source.apply(output, source, 0, 0, 2, 2);
    EXPECT_EQ(pixels_of(output), std::vector<uint32_t>(9, 0x00FF00));
}

// Through the tables and, where the processor has AVX2, through the vector rows, which must
// give the same values: rectangles 255 pixels wide (a row's last pixels go through the tables)
// and one pixel wide.
TEST(ColourMapComponent, TablesFollowTheChannelLines) {
    struct Case {
        double offset[3], slope[3];
        bool integer_lines;  // whether integer lines give the tables, so the vector rows run
    };
    const Case cases[] = {
        {{255, 255, 255}, {-1, -1, -1}, true},  // inverts
        {{0, 0, 0}, {1, 1, 1}, true},           // identity
        {{0, 0, 0}, {0.5, 0.5, 0.5}, true},     // 255 → 128
        // Red meets whole numbers every ten steps, and the doubles round two of them down
        // (47 and 157): no line gives that, so the tables do it all.
        {{-20.4, 30, 300}, {1.7, -0.3, 0}, false},
        {{0.0, 100.0, -0.6}, {0.0, 0.25, 0.003}, true},
        // The lines of the styles, whose products in doubles fall just short of whole numbers.
        {{-0.5, -0.5, -0.5}, {1.015, 1.015, 1.015}, true},
        {{-4, -4, -4}, {1.01, 1.01, 1.01}, true},
        {{-12, -12, -12}, {1.05, 1.05, 1.05}, true},
        {{1, 1, 1}, {1, 1, 1}, true},
    };
    // The reference formula. Adding 0.5 before the cut rounds to the nearest value: 255 · 0.5 + 0
    // + 0.5 = 128. Some sums lie right at a whole number, so changing the order of the double
    // operations here can change the expected value by one.
    auto line = [](int i, double offset, double slope) {
        double v = i * slope + offset + 0.5;
        int32_t t = static_cast<int32_t>(v);  // toward zero
        return static_cast<uint32_t>(t < 0 ? 0 : (t > 255 ? 255 : t));
    };
    // Every value of every channel, with the other two channels varying too.
    Picture source(256, 256, 0);
    // Red runs with x, green with y and blue against x, so each channel meets all 256 values. The
    // expected blue below therefore uses 255 - x.
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 256; ++x)
            source.row(y)[x] = rgb(uint32_t(x), uint32_t(y), uint32_t(255 - x));
    for (const bool avx2 : {false, true}) {
        // Set before the component is built and applied, so that both steps see the same setting.
        avx2_builds_allowed() = avx2;
        for (const Case& k : cases) {
            ColourMapComponent c(0, k.offset[0], k.offset[1], k.offset[2], k.slope[0], k.slope[1],
                                 k.slope[2], 0);
            EXPECT_EQ(c.kind, ComponentKind::ColourMap);
            // The expected flag is the same with AVX2 on and off: it tells what the tables allow,
            // not which loop ran.
            EXPECT_EQ(c.linear, k.integer_lines) << "slope " << k.slope[0];
            Picture output(256, 256, 0);
            c.apply(output, source, 0, 0, 254, 255);
            // The first call stops at column 254; this one adds the last column, so together they
            // cover the whole picture that is checked below.
            c.apply(output, source, 255, 0, 255, 255);
            for (int32_t y = 0; y < 256; ++y)
                for (int32_t x = 0; x < 256; ++x) {
                    uint32_t want = line(x, k.offset[0], k.slope[0]) << 16 |
                                    line(y, k.offset[1], k.slope[1]) << 8 |
                                    line(255 - x, k.offset[2], k.slope[2]);
                    ASSERT_EQ(output.pixel(x, y), want)
                        << "slope " << k.slope[0] << " at " << x << "," << y << ", AVX2 " << avx2;
                }
        }
    }
    avx2_builds_allowed() = true;
    // The shifted kind changes only which kind is reported here; the rectangle passed to apply is
    // still the one worked on. Inverting takes 100 to 255 - 100 = 155.
    ColourMapComponent invert(0, 255, 255, 255, -1, -1, -1, 1);
    EXPECT_EQ(invert.kind, ComponentKind::ShiftedColourMap);
    Picture o = single(0);
    invert.apply(o, single(rgb(0, 100, 255)), 0, 0, 0, 0);
    EXPECT_EQ(o.pixel(0, 0), rgb(255, 155, 0));
    ColourMapComponent half(0, 0, 0, 0, 0.5, 0.5, 0.5, 0);
    half.apply(o, single(0xFFFFFF), 0, 0, 0, 0);
    EXPECT_EQ(o.pixel(0, 0), rgb(128, 128, 128));
}

TEST(ColourMapComponent, WorksOnItsRectangleAndCanReadTheOutput) {
    ColourMapComponent brighten(1, 10, 20, 30, 1, 1, 1, 0);
    // A black source would give 10, 20, 30 after one pass, so the 11, 22, 33 expected below proves
    // that the output was read.
    const Picture source(4, 4, 0);
    Picture output(4, 4, rgb(1, 2, 3));
    brighten.apply(output, source, 0, 2, 3, 3);
    brighten.apply(output, source, 0, 3, 3, 3);  // feeds on its own result
    Split got = split(output, 0, 2, 3, 3);
    EXPECT_EQ(got.outside, std::vector<uint32_t>(8, rgb(1, 2, 3)));
    for (int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(output.pixel(x, 2), rgb(11, 22, 33));
        EXPECT_EQ(output.pixel(x, 3), rgb(21, 42, 63));
    }
}

TEST(MoveComponent, WeightsFromTheConstructor) {
    // The fourth argument, 1, makes the output's weights one minus the source's: red 200 splits
    // into 50 and 150. The three 9s must then be ignored.
    MoveComponent complementary(0, 0, 2, 1, 0.25, 0.5, 1.0, 9, 9, 9);
    EXPECT_EQ(complementary.kind, ComponentKind::Move);
    EXPECT_EQ(complementary.weights.src_r[200], 50);
    EXPECT_EQ(complementary.weights.dst_r[200], 150);
    EXPECT_EQ(complementary.weights.src_b[200], 200);
    EXPECT_EQ(complementary.weights.dst_b[200], 0);
    // With 0 the last three factors weigh the output on their own and need not add up to one with
    // the first three: red 200 gives 50 and 100.
    MoveComponent separate(0, 0, 2, 0, 0.25, 0.5, 1.0, 0.5, 0.0, 0.75);
    EXPECT_EQ(separate.weights.src_r[200], 50);
    EXPECT_EQ(separate.weights.dst_r[200], 100);
    EXPECT_EQ(separate.weights.dst_g[200], 0);
    EXPECT_EQ(separate.weights.dst_b[200], 150);
}

TEST(MoveComponent, CopyFromSourceLeavesTheTileAlone) {
    const Picture source = numbered(8, 6, 1);
    Picture output = numbered(8, 6, 2);
    Picture expected(output);
    Picture scratch_a(8, 6, 0), scratch_b(8, 6, 0);
    MoveComponent c(0, 0, 0, 1, 0, 0, 0, 0, 0, 0);
    // Tile 1…3 × 1…2, shifted by (+2, +3) to 3…5 × 4…5.
    c.apply(output, source, &scratch_a, &scratch_b, 1, 1, 3, 2, 3, 4, 5, 5);
    // The expected picture changes only at the shifted place, so a write to the tile's own place
    // would fail the comparison.
    expected.copy_rect(3, 4, source, 1, 1, 3, 2);
    EXPECT_EQ(pixels_of(output), pixels_of(expected));
}

TEST(MoveComponent, SwapFromOutputTradesTheTwoPlaces) {
    // Overlapping places too: the shifted place starts one column into the tile.
    const int32_t places[][8] = {{0, 0, 1, 1, 4, 3, 5, 4}, {1, 1, 3, 2, 2, 1, 4, 2}};
    for (const auto& r : places) {
        const Picture source(6, 5, 0xFFFFFF);
        Picture output = numbered(6, 5, 3);
        const Picture before(output);
        Picture scratch_a(6, 5, 0), scratch_b(6, 5, 0);
        MoveComponent c(1, 1, 0, 1, 0, 0, 0, 0, 0, 0);
        c.apply(output, source, &scratch_a, &scratch_b, r[0], r[1], r[2], r[3], r[4], r[5], r[6],
                r[7]);
        // Both copies read the old picture, and the tile's place is written last, so it wins where
        // the two overlap. In the second case columns 1…4 end up holding old columns 2, 3, 4, 3.
        Picture expected(before);
        expected.copy_rect(r[4], r[5], before, r[0], r[1], r[2], r[3]);
        expected.copy_rect(r[0], r[1], before, r[4], r[5], r[6], r[7]);
        EXPECT_EQ(pixels_of(output), pixels_of(expected)) << "tile at " << r[0] << "," << r[1];
    }
}

TEST(MoveComponent, AverageAndWeightedMixOntoTheShiftedPlace) {
    Picture scratch_a(2, 1, 0), scratch_b(2, 1, 0);
    // Mode 1: incoming 3 onto 1 gives ⌊3/2⌋ + ⌈1/2⌉ = 2.
    Picture output(2, 1, 0);
    output.row(0)[0] = 0x000003;
    output.row(0)[1] = 0x000001;
    MoveComponent average(1, 0, 1, 1, 0, 0, 0, 0, 0, 0);
    average.apply(output, Picture(2, 1, 0), &scratch_a, &scratch_b, 0, 0, 0, 0, 1, 0, 1, 0);
    EXPECT_EQ(output.pixel(1, 0), 0x000002u);
    EXPECT_EQ(output.pixel(0, 0), 0x000003u);

    // Mode 2, complementary 0.25: underneath weighs 0.75, the tile's pixel 0.25.
    const Picture source(2, 1, rgb(200, 100, 0));
    // The average above has changed the output, so both pixels get a known colour again.
    output.fill(rgb(40, 80, 120));
    MoveComponent mix(0, 0, 2, 1, 0.25, 0.25, 0.25, 0, 0, 0);
    mix.apply(output, source, &scratch_a, &scratch_b, 0, 0, 0, 0, 1, 0, 1, 0);
    // Red is 40 · 0.75 + 200 · 0.25 = 30 + 50.
    EXPECT_EQ(output.pixel(1, 0), rgb(30 + 50, 60 + 25, 90 + 0));
    EXPECT_EQ(output.pixel(0, 0), rgb(40, 80, 120));

    // Swap with a mix: both places are mixed, each with the other's old content.
    output.row(0)[0] = rgb(100, 0, 0);
    output.row(0)[1] = rgb(0, 0, 100);
    MoveComponent swap_mix(1, 1, 2, 1, 0.5, 0.5, 0.5, 0, 0, 0);
    // Both mixes need the old pixels. If the second one read the pixel just mixed, the tile would
    // become 75, 0, 25 instead of 50, 0, 50.
    swap_mix.apply(output, source, &scratch_a, &scratch_b, 0, 0, 0, 0, 1, 0, 1, 0);
    EXPECT_EQ(output.pixel(1, 0), rgb(50, 0, 50));
    EXPECT_EQ(output.pixel(0, 0), rgb(50, 0, 50));
}

TEST(MoveComponent, TileMovesGiveWhatTheScratchPicturesGive) {
    // The tile loops' move, which keeps small tiles in registers or on the stack, against the
    // move through the scratch pictures: copies and averages, from the source or the output,
    // with and without a swap, for tiles of 1…9 × 1…5 pixels shifted by up to three pixels
    // each way, so that the two places lie apart, touch or overlap.
    const Picture source = numbered(16, 12, 5);
    const Picture start = numbered(16, 12, 6);
    Picture scratch_a(16, 12, 0), scratch_b(16, 12, 0);
    for (int mode = 0; mode <= 1; ++mode)
        for (int from_output = 0; from_output <= 1; ++from_output)
            for (int swap = 0; swap <= 1; ++swap) {
                // Modes 0 and 1 only; the weighted mode 2 is not compared here.
                const MoveComponent move(from_output, swap, mode, 1, 0, 0, 0, 0, 0, 0);
                for (int32_t w = 1; w <= 9; ++w)
                    for (int32_t h = 1; h <= 5; ++h)
                        for (int32_t dy = -3; dy <= 3; ++dy)
                            for (int32_t dx = -3; dx <= 3; ++dx) {
                                // Starting at 3,3 keeps both places inside the 16 × 12 picture:
                                // columns reach from 3 - 3 = 0 to 3 + 3 + 8 = 14, rows from 0 to 3
                                // + 3 + 4 = 10. Larger tiles or shifts need a larger picture.
                                const int32_t x0 = 3, y0 = 3;
                                Picture fast(start), slow(start);
                                // The scratch pictures are not cleared between calls, so neither
                                // route may depend on what an earlier move left in them.
                                move.move_tile(fast, source, &scratch_a, &scratch_b, x0, y0,
                                               x0 + w - 1, y0 + h - 1, x0 + dx, y0 + dy,
                                               x0 + dx + w - 1, y0 + dy + h - 1);
                                move.apply(slow, source, &scratch_a, &scratch_b, x0, y0, x0 + w - 1,
                                           y0 + h - 1, x0 + dx, y0 + dy, x0 + dx + w - 1,
                                           y0 + dy + h - 1);
                                ASSERT_EQ(pixels_of(fast), pixels_of(slow))
                                    << "mode " << mode << ", from output " << from_output
                                    << ", swap " << swap << ", " << w << " x " << h
                                    << " shifted by " << dx << "," << dy;
                            }
            }
}

TEST(MoveComponent, MissingScratchPictureDoesNothing) {
    Picture output = numbered(4, 4, 4);
    const Picture before(output);
    Picture scratch(4, 4, 0);
    // Reading from the output needs the first scratch picture and swapping needs the second.
    // Without the one it needs, the move is dropped as a whole, including the copy to the shifted
    // place.
    MoveComponent needs_a(1, 0, 0, 1, 0, 0, 0, 0, 0, 0);
    needs_a.apply(output, Picture(4, 4, 0), nullptr, &scratch, 0, 0, 1, 1, 2, 2, 3, 3);
    MoveComponent needs_b(0, 1, 0, 1, 0, 0, 0, 0, 0, 0);
    needs_b.apply(output, Picture(4, 4, 0), &scratch, nullptr, 0, 0, 1, 1, 2, 2, 3, 3);
    EXPECT_EQ(pixels_of(output), pixels_of(before));
}

TEST(Components, CopiesByKindAreDeepAndBehaveTheSame) {
    std::vector<std::unique_ptr<Component>> originals;
    originals.push_back(std::make_unique<BitOpComponent>(0, 3, 240, 15, 200, 3, 0, 9, 1));
    originals.push_back(std::make_unique<ColourMapComponent>(1, 10, -5, 40, 0.8, 1.3, -0.5, 0));
    originals.push_back(std::make_unique<MoveComponent>(1, 1, 2, 0, 0.3, 0.6, 0.9, 0.7, 0.4, 0.1));
    const Picture source = numbered(6, 6, 9);
    for (const auto& original : originals) {
        std::unique_ptr<Component> copy = copy_component(*original);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy.get(), original.get());
        EXPECT_EQ(copy->kind, original->kind);
        // Equal seeds give the original and its copy the same starting pixels, so a difference
        // afterwards can only come from the components.
        Picture a = numbered(6, 6, 10), b = numbered(6, 6, 10);
        Picture sa(6, 6, 0), sb(6, 6, 0);
        for (auto [component, out] : {std::pair{original.get(), &a}, std::pair{copy.get(), &b}}) {
            // The apply methods belong to the concrete classes and Move takes more arguments, so
            // the kind must decide the cast. A plain kind and its shifted kind share one class.
            switch (component->kind) {
                case ComponentKind::BitOp:
                case ComponentKind::ShiftedBitOp:
                    static_cast<BitOpComponent*>(component)->apply(*out, source, 1, 1, 4, 4);
                    break;
                case ComponentKind::ColourMap:
                case ComponentKind::ShiftedColourMap:
                    static_cast<ColourMapComponent*>(component)->apply(*out, source, 1, 1, 4, 4);
                    break;
                case ComponentKind::Move:
                    static_cast<MoveComponent*>(component)->apply(*out, source, &sa, &sb, 0, 0, 2,
                                                                  2, 3, 2, 5, 4);
                    break;
            }
        }
        EXPECT_EQ(pixels_of(a), pixels_of(b)) << int(original->kind);
        // Two components that did nothing would also agree, so the output must differ from its
        // starting pixels.
        EXPECT_NE(pixels_of(a), pixels_of(numbered(6, 6, 10))) << int(original->kind);
    }
    // The tables belong to the copy.
    ColourMapComponent map(0, 0, 0, 0, 1, 1, 1, 0);
    auto copy = copy_component(map);
    // Table entries are stored already moved to their channel's place, so the identity map holds 5
    // << 16 here. Clearing the original's entry would show through in a copy that shared its
    // table.
    map.red_table[5] = 0;
    EXPECT_EQ(static_cast<ColourMapComponent&>(*copy).red_table[5], 5u << 16);
}
