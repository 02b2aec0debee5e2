#pragma once
// The linear congruential generator of the colour randomness, the playlist's random choice and
// the data scrambler. Its modulus is 2^width for a width of 1 to 32 bits, and its multiplier and
// increment follow from the width alone — so the byte stream for a given width and seed is part
// of the format of every scrambled file and must never change.

#include <cstdint>

struct RandomGenerator {
    uint32_t state;
    uint32_t multiplier;
    uint32_t increment;
    uint32_t width;
    uint32_t mask;
    uint32_t shift_down8;
    uint32_t shift_down16;
    uint32_t shift_up8;
    uint32_t shift_up16;
    uint32_t shift_up32;

    explicit RandomGenerator(uint32_t width, bool seed_from_clock = false);

    void step() { state = (multiplier * state + increment) & mask; }

    // The top bits of the state as a byte.
    uint8_t next8() {
        step();
        if (width == 8) return uint8_t(state);
        return width < 8 ? uint8_t(state << shift_up8) : uint8_t(state >> shift_down8);
    }

    // The state left-aligned in a 32-bit word.
    uint32_t next32() {
        step();
        return state << shift_up32;
    }
};

// The value after `steps` steps of a 32-bit generator started at it; unchanged for steps < 1.
uint32_t advance_value(uint32_t value, int32_t steps);

// XORs the bytes with the keystream of a generator of that width seeded with seed & mask.
// Its own inverse. False, and nothing changed, for a null buffer, a negative length or a width
// outside 1–32.
bool scramble_buffer(uint8_t* bytes, int32_t length, int32_t seed, int32_t width);
