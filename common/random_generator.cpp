/*
 * The constructor derives the mask, constants and shifts from the width. The two functions below
 * each run a local generator from a given state: one returns the state it reaches, the other XORs
 * its bytes into a buffer.
 */
#include "common/random_generator.h"

#include <ctime>

namespace {
// Hull–Dobell for every power-of-two modulus: the multiplier is 1 modulo 4 and the increment is
// odd, so that masking to any width keeps the full period.
constexpr uint32_t generator_multiplier = 1664525u;
constexpr uint32_t generator_increment = 1013904223u;

// The subtraction is unsigned, so both helpers stop at 0 instead of wrapping. A width of 27 gives
// shift_down8 = 19, shift_up8 = 0 and shift_up32 = 5.
constexpr uint32_t below(uint32_t limit, uint32_t width) {
    return width < limit ? limit - width : 0;
}
constexpr uint32_t above(uint32_t limit, uint32_t width) {
    return width > limit ? width - limit : 0;
}
}  // namespace

RandomGenerator::RandomGenerator(uint32_t requested_width, bool seed_from_clock) {
    width = requested_width < 1 ? 1 : requested_width > 32 ? 32 : requested_width;
    // Shifting a 32-bit 1 by 32 is undefined, so the full width has its own case.
    mask = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
    multiplier = generator_multiplier & mask;
    increment = generator_increment & mask;
    shift_down8 = above(8, width);
    shift_down16 = above(16, width);
    shift_up8 = below(8, width);
    shift_up16 = below(16, width);
    shift_up32 = below(32, width);
    state = seed_from_clock ? uint32_t(std::time(nullptr)) & mask : 1u;
}

uint32_t advance_value(uint32_t value, int32_t steps) {
    if (steps < 1) return value;
    RandomGenerator generator(32);
    generator.state = value;
    for (int32_t i = 0; i < steps; ++i)
        generator.step();
    return generator.state;
}

bool scramble_buffer(uint8_t* bytes, int32_t length, int32_t seed, int32_t width) {
    if (!bytes || length < 0 || width < 1 || width > 32) return false;
    RandomGenerator generator{uint32_t(width)};
    // This replaces the constructor's state of 1; next8 steps first, so the first byte comes from
    // the state after the seed.
    generator.state = uint32_t(seed) & generator.mask;
    for (int32_t i = 0; i < length; ++i)
        bytes[i] ^= generator.next8();
    return true;
}
