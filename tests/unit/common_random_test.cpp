/*
 * Pins down the random generator, the stepping of a single value, the buffer scrambler and the
 * movie seeds built on it. The generator's parameters and period are checked first, then how its
 * outputs are cut from the state. The scrambler is then compared with a generator started from the
 * same seed, so a change to the generator's stepping or shifts shows up there too.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "common/random_generator.h"
#include "common/scrambler_seeds.h"

TEST(RandomGenerator, WidthIsClampedAndShapesTheShifts) {
    struct Case {
        uint32_t requested, width, mask, down8, down16, up8, up16, up32;
    };
    // The shifts fit a state of the given width to outputs of 8, 16 and 32 bits, and are 0 where
    // none is needed. For width 12 that is 12 - 8 = 4 down for a byte, 16 - 12 = 4 up for 16 bits
    // and 32 - 12 = 20 up for 32 bits. Requests of 0 and 40 are clamped to 1 and 32.
    const Case cases[] = {
        {0, 1, 0x1, 0, 0, 7, 15, 31},          {1, 1, 0x1, 0, 0, 7, 15, 31},
        {4, 4, 0xF, 0, 0, 4, 12, 28},          {8, 8, 0xFF, 0, 0, 0, 8, 24},
        {12, 12, 0xFFF, 4, 0, 0, 4, 20},       {27, 27, 0x7FFFFFF, 19, 11, 0, 0, 5},
        {32, 32, 0xFFFFFFFF, 24, 16, 0, 0, 0}, {40, 32, 0xFFFFFFFF, 24, 16, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        RandomGenerator g(c.requested);
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.mask, c.mask);
        EXPECT_EQ(g.shift_down8, c.down8);
        EXPECT_EQ(g.shift_down16, c.down16);
        EXPECT_EQ(g.shift_up8, c.up8);
        EXPECT_EQ(g.shift_up16, c.up16);
        EXPECT_EQ(g.shift_up32, c.up32);
        EXPECT_EQ(g.state, 1u);
        EXPECT_EQ(g.multiplier & ~g.mask, 0u);
        EXPECT_EQ(g.increment & ~g.mask, 0u);
        // An odd increment and a multiplier of the form 4k + 1 give a linear congruential
        // generator its full period when the modulus is a power of two. For width 1 the modulus is
        // 2, and the condition on the multiplier does not apply.
        EXPECT_EQ(g.increment % 2, 1u);
        if (g.width >= 2) EXPECT_EQ(g.multiplier % 4, 1u);
    }
}

TEST(RandomGenerator, FullPeriodForEverySmallWidth) {
    for (uint32_t width = 1; width <= 16; ++width) {
        SCOPED_TRACE(width);
        RandomGenerator g(width);
        std::vector<bool> seen(size_t{1} << width, false);
        // After 2^width steps without a repeat, every state has been visited once, so the last one
        // must be the starting state 1.
        for (uint32_t i = 0; i < (1u << width); ++i) {
            g.step();
            ASSERT_FALSE(seen[g.state]) << "repeats before the full period";
            seen[g.state] = true;
        }
        EXPECT_EQ(g.state, 1u) << "back at the start after 2^width steps";
    }
}

TEST(RandomGenerator, OutputsCarryTheTopBitsOfTheState) {
    // A one-bit state is 0 or 1; shifted up by 7 it gives the bytes 0x00 and 0x80.
    RandomGenerator one(1);
    std::set<int> bytes;
    for (int i = 0; i < 8; ++i)
        bytes.insert(one.next8());
    EXPECT_EQ(bytes, (std::set<int>{0x00, 0x80}));

    RandomGenerator four(4);
    for (int i = 0; i < 32; ++i) {
        uint8_t byte = four.next8();
        EXPECT_EQ(byte, uint8_t(four.state * 16));
    }

    RandomGenerator twelve(12);
    for (int i = 0; i < 32; ++i) {
        uint8_t byte = twelve.next8();
        EXPECT_EQ(byte, uint8_t(twelve.state >> 4));
    }

    RandomGenerator full(32);
    // The state starts at 1 and is stepped before it is read, so the first output is 1 *
    // multiplier + increment, wrapped to 32 bits.
    uint32_t expected_first = full.multiplier + full.increment;
    EXPECT_EQ(full.next32(), expected_first);
    uint32_t word = full.next32();
    EXPECT_EQ(word, full.state);

    RandomGenerator narrow(27);
    word = narrow.next32();
    EXPECT_EQ(word, narrow.state << 5);
}

TEST(RandomGenerator, ClockSeedIsMaskedToTheWidth) {
    RandomGenerator g(5, true);
    // The clock's value cannot be predicted, so just its range is checked: five bits hold at most
    // 31.
    EXPECT_LE(g.state, 31u);
}

TEST(AdvanceValue, StepsA32BitGeneratorFromTheValue) {
    EXPECT_EQ(advance_value(12345, 0), 12345u);
    // A negative count behaves like zero and returns the value unchanged.
    EXPECT_EQ(advance_value(12345, -5), 12345u);
    RandomGenerator g(32);
    g.state = 12345;
    g.step();
    g.step();
    EXPECT_EQ(advance_value(12345, 2), g.state);
    // Moving on by 30 twice is moving on by 60.
    EXPECT_EQ(advance_value(advance_value(777, 30), 30), advance_value(777, 60));
}

TEST(ScrambleBuffer, RejectsBadArgumentsAndChangesNothing) {
    std::array<uint8_t, 4> bytes{1, 2, 3, 4};
    const auto original = bytes;
    // Widths 0 and 33 are refused here, whereas the generator's constructor clamps them. A length
    // of 0 is valid and succeeds without changing the buffer.
    EXPECT_FALSE(scramble_buffer(nullptr, 4, 1, 27));
    EXPECT_FALSE(scramble_buffer(bytes.data(), -1, 1, 27));
    EXPECT_FALSE(scramble_buffer(bytes.data(), 4, 1, 0));
    EXPECT_FALSE(scramble_buffer(bytes.data(), 4, 1, 33));
    EXPECT_EQ(bytes, original);
    EXPECT_TRUE(scramble_buffer(bytes.data(), 0, 1, 27));
    EXPECT_EQ(bytes, original);
}

TEST(ScrambleBuffer, KeystreamStartsOneStepAfterTheSeedAndIsItsOwnInverse) {
    // A buffer of zeros comes out as the keystream itself, which can then be compared byte by byte
    // with a generator set to the same seed.
    std::vector<uint8_t> zeros(64, 0);
    ASSERT_TRUE(scramble_buffer(zeros.data(), int32_t(zeros.size()), 0x1234567, 27));
    RandomGenerator g(27);
    g.state = 0x1234567;
    for (uint8_t byte : zeros)
        EXPECT_EQ(byte, g.next8());

    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7 + 3);
    std::vector<uint8_t> scrambled = data;
    ASSERT_TRUE(scramble_buffer(scrambled.data(), int32_t(scrambled.size()), 99, 27));
    // Without this check a scrambler that changed nothing would also pass the round trip.
    EXPECT_NE(scrambled, data);
    ASSERT_TRUE(scramble_buffer(scrambled.data(), int32_t(scrambled.size()), 99, 27));
    EXPECT_EQ(scrambled, data);
}

TEST(ScrambleBuffer, SeedBitsAboveTheWidthDoNotMatter) {
    for (int32_t width : {1, 8, 13, 27}) {
        SCOPED_TRACE(width);
        std::vector<uint8_t> a(256, 0x5A), b(256, 0x5A);
        int32_t seed = 0x55;
        scramble_buffer(a.data(), 256, seed, width);
        // Adds the first bit above the width. For width 8 the seeds are 0x55 and 0x155, equal in
        // their low eight bits.
        scramble_buffer(b.data(), 256, int32_t(uint32_t(seed) + (1u << width)), width);
        EXPECT_EQ(a, b);
    }
}

TEST(ScramblerSeeds, EveryMovieHasItsOwnKeystream) {
    std::set<int32_t> seeds;
    for (int32_t n = 0; n < 1000; ++n) {
        // Bits above the 27-bit width have no effect on the keystream, so the seeds must differ
        // within the mask. The check of scramble_width below ties this mask to the width in use.
        seeds.insert(movie_seed(n) & 0x7FFFFFF);
    }
    EXPECT_EQ(seeds.size(), 1000u);
    EXPECT_EQ(scramble_width, 27);
}
