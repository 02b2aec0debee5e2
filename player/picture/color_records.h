#pragma once
// The colour mappings kept in the two libraries. Their memory image is the file image (little-
// endian integers, IEEE doubles, no padding), so they are read and written as raw bytes.
// Header-only on purpose: the colour steps of the engine apply these records without linking
// the data module.

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "records are stored little-endian");

// Channel indices of the input and output arrays.
enum : int { channel_red = 0, channel_green = 1, channel_blue = 2 };

// Produces one output channel: each input c gives v = 0 when in - lo < 0, else
// min(in - lo, hi); the output is the truncated sum of weight * v plus add, clamped to 0–255.
struct ChannelMap {
    struct InputRange {
        int32_t lo;  // subtracted from the input channel
        int32_t hi;  // upper limit of the input after the subtraction
    };
    InputRange input[3];  // red, green, blue
    double weight[3];     // red, green, blue
    int32_t add;
    int32_t reserved;  // written as zero, never read
};

// Output red, green and blue.
struct ColorRecord {
    ChannelMap output[3];
};

struct TransformRecord {
    ColorRecord colours;
    double contrast;    // S-Contrast percent * 0.01 when the item was made
    double brightness;  // S-Brightness * 0.004 when the item was made
    int32_t disabled;   // non-zero: passed over when items are chosen
    int32_t reserved;   // written as zero, never read
};

static_assert(sizeof(ChannelMap) == 56);
static_assert(offsetof(ChannelMap, input) == 0);
static_assert(offsetof(ChannelMap, weight) == 24);
static_assert(offsetof(ChannelMap, add) == 48);
static_assert(offsetof(ChannelMap, reserved) == 52);
static_assert(sizeof(ColorRecord) == 168);
static_assert(sizeof(TransformRecord) == 192);
static_assert(offsetof(TransformRecord, contrast) == 168);
static_assert(offsetof(TransformRecord, brightness) == 176);
static_assert(offsetof(TransformRecord, disabled) == 184);
static_assert(offsetof(TransformRecord, reserved) == 188);
