/*
 * Reworks a picture's pixels in place and builds the records that one of these passes reads. A
 * record is filled from a seed or mixed with another, then applied to each pixel; contrast,
 * brightness and dither work on the pixels directly. The passes limit each channel to 0–255 and
 * write a top byte of 0. The noise state is passed in and returned, so the caller carries it
 * between calls.
 */
#include "player/engine/colour_steps.h"

#include <cstdlib>

#include "common/random_generator.h"

namespace {

inline int32_t limit_channel(int32_t v) {
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

// range.hi is the width of the window, not its upper end: with lo 50 and hi 100, input 30 gives 0,
// 120 gives 70 and 200 gives 100.
inline int32_t window(int32_t input, const ChannelMap::InputRange& range) {
    int32_t x = input - range.lo;
    if (x < 0) return 0;
    return x < range.hi ? x : range.hi;
}

inline int32_t map_channel(const ChannelMap& map, int32_t r, int32_t g, int32_t b) {
    double sum = window(r, map.input[channel_red]) * map.weight[channel_red] +
                 window(g, map.input[channel_green]) * map.weight[channel_green] +
                 window(b, map.input[channel_blue]) * map.weight[channel_blue];
    // Widened to 64 bits because a large add could overflow 32 bits before the limit applies.
    int64_t v = int64_t(trunc_int(sum)) + map.add;
    return v < 0 ? 0 : v > 255 ? 255 : int32_t(v);
}

inline uint32_t byte_draw(RandomGenerator& generator) {
    return generator.next32() >> 24;
}

// Applies f to each channel of every pixel.
template <typename ChannelFunction>
void for_each_channel(Picture& picture, ChannelFunction f) {
    // f must return 0–255, since its results are shifted and joined without a mask.
    uint32_t* p = picture.pixels.get();
    uint32_t* end = p + picture.pixel_count();
    for (; p != end; ++p) {
        uint32_t v = *p;
        *p = uint32_t(f(int32_t((v >> 16) & 0xFF))) << 16 |
             uint32_t(f(int32_t((v >> 8) & 0xFF))) << 8 | uint32_t(f(int32_t(v & 0xFF)));
    }
}

}  // namespace

void apply_colour_transform(Picture& picture, const ColorRecord& record) {
    uint32_t* p = picture.pixels.get();
    uint32_t* end = p + picture.pixel_count();
    for (; p != end; ++p) {
        uint32_t v = *p;
        int32_t r = int32_t((v >> 16) & 0xFF), g = int32_t((v >> 8) & 0xFF), b = int32_t(v & 0xFF);
        *p = uint32_t(map_channel(record.output[channel_red], r, g, b)) << 16 |
             uint32_t(map_channel(record.output[channel_green], r, g, b)) << 8 |
             uint32_t(map_channel(record.output[channel_blue], r, g, b));
    }
}

void make_random_colour(ColorRecord& record, uint32_t seed, int32_t power) {
    RandomGenerator generator(32);
    generator.state = seed;
    // Power 1 gives 1 and power 8 gives 128; the exponent stops at 62 to keep the shift inside 64
    // bits.
    const double m = power > 0 ? double(uint64_t{1} << (power - 1 > 62 ? 62 : power - 1)) : 1.0;
    for (ChannelMap& map : record.output) {
        for (ChannelMap::InputRange& range : map.input) {
            int32_t a = int32_t(byte_draw(generator));
            int32_t b = int32_t(byte_draw(generator));
            range.lo = a < b ? a : b;
            range.hi = std::abs(a - b);
            // The two draws above are taken even when they are discarded here, so the weights and
            // add use the same places in the sequence at every power.
            if (power <= 0) {
                range.lo = 0;
                range.hi = 255;
            }
        }
        for (double& weight : map.weight) {
            weight = double(generator.next32()) * 2.0 * m / 4294967295.0 - m;
        }
        // s is the weighted sum with all three windows full. add is drawn so that the span from
        // add to add + s meets 0–255: s = 100 puts add in −100…255, s = −100 puts it in 0…355.
        int32_t s = trunc_int(map.input[channel_red].hi * map.weight[channel_red] +
                              map.input[channel_green].hi * map.weight[channel_green] +
                              map.input[channel_blue].hi * map.weight[channel_blue]);
        int64_t magnitude = s < 0 ? -int64_t(s) : int64_t(s);
        int64_t base = s >= 0 ? -int64_t(s) : 0;
        uint64_t u = generator.next32();
        map.add = int32_t(base + int64_t((u * uint64_t(256 + magnitude)) >> 32));
    }
}

ChannelMap scale_channel(const ChannelMap& map, double factor) {
    ChannelMap scaled = map;
    for (ChannelMap::InputRange& range : scaled.input) {
        range.lo = trunc_int(range.lo * factor);
        range.hi = trunc_int(range.hi * factor);
    }
    for (double& weight : scaled.weight)
        weight *= factor;
    scaled.add = trunc_int(map.add * factor);
    return scaled;
}

ChannelMap add_channels(const ChannelMap& left, const ChannelMap& right) {
    ChannelMap sum = left;
    for (int c = 0; c < 3; ++c) {
        // Unsigned addition wraps on overflow, where signed addition would be undefined.
        sum.input[c].lo = int32_t(uint32_t(left.input[c].lo) + uint32_t(right.input[c].lo));
        sum.input[c].hi = int32_t(uint32_t(left.input[c].hi) + uint32_t(right.input[c].hi));
        sum.weight[c] = left.weight[c] + right.weight[c];
    }
    sum.add = int32_t(uint32_t(left.add) + uint32_t(right.add));
    return sum;
}

void mix_colour_transforms(ColorRecord& a, const ColorRecord& b, double mix) {
    if (mix == 0.0) return;
    double t = mix * -0.01;
    for (int c = 0; c < 3; ++c) {
        // Both sides are truncated before they are added, so integers can lose a little: lo 5 in
        // both records at t = 0.25 gives 3 + 1 = 4.
        a.output[c] =
            add_channels(scale_channel(a.output[c], 1.0 - t), scale_channel(b.output[c], t));
    }
}

void apply_contrast(Picture& picture, double c) {
    if (c >= -0.0001 && c <= 0.0001) return;
    uint32_t* p = picture.pixels.get();
    uint32_t* end = p + picture.pixel_count();
    for (; p != end; ++p) {
        uint32_t v = *p;
        int32_t r = int32_t((v >> 16) & 0xFF), g = int32_t((v >> 8) & 0xFF), b = int32_t(v & 0xFF);
        int32_t s = r + g + b;
        // Avoids dividing by zero; black stays black because its channels are 0 whatever the
        // factor.
        if (s == 0) s = 1;
        // 384 is three times 128, so a pixel with that sum is unchanged. At c = 0.5 a grey of 200
        // gets f = 1.18 and becomes 236, a grey of 50 gets f = 0.22 and becomes 11.
        double f = 1.0 + c * (1.0 - 384.0 / double(s));
        *p = uint32_t(limit_channel(nearest_int(r * f))) << 16 |
             uint32_t(limit_channel(nearest_int(g * f))) << 8 |
             uint32_t(limit_channel(nearest_int(b * f)));
    }
}

void apply_brightness(Picture& picture, double b) {
    if (b >= 0.9999 && b <= 1.0001) return;
    bool invert = false;
    double level = b;
    if (b > 2) {
        level = 2;
    } else if (b < -2) {
        level = 2;
        invert = true;
    } else if (b < 0) {
        level = -b;
        invert = true;
    }
    // One answer per channel value: a table of 256 entries does the whole pass.
    int32_t table[256];
    for (int32_t v = 0; v < 256; ++v) {
        int32_t x = invert ? 255 - v : v;
        // Up to level 1 the value scales towards black; above it the distance to white shrinks, so
        // at level 1.5 a value of 55 becomes 255 − 100 = 155.
        x = level <= 1 ? nearest_int(x * level) : 255 - nearest_int((255 - x) * (2 - level));
        table[v] = limit_channel(x);
    }
    for_each_channel(picture, [&table](int32_t v) { return table[v]; });
}

uint32_t dither_rect(Picture& picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t bits,
                     uint32_t state) {
    if (bits >= 8) return state;
    const int32_t s = bits < 0 ? 0 : bits;
    const int32_t half = ((1 << (8 - s)) - 1) / 2;
    for (int32_t y = y0; y <= y1; ++y) {
        uint32_t* p = picture.row(y) + x0;
        for (int32_t x = x0; x <= x1; ++x, ++p) {
            // With bits 3, half is 15 and a draw of 0…255 becomes −15…16. The three channels share
            // one n, so the noise is grey until a channel reaches its limit.
            int32_t n = int32_t(quick_next8(state) >> s) - half;
            uint32_t v = *p;
            *p = uint32_t(limit_channel(int32_t((v >> 16) & 0xFF) + n)) << 16 |
                 uint32_t(limit_channel(int32_t((v >> 8) & 0xFF) + n)) << 8 |
                 uint32_t(limit_channel(int32_t(v & 0xFF) + n));
        }
    }
    return state;
}

uint32_t dither_picture(Picture& picture, int32_t bits, uint32_t state) {
    return dither_rect(picture, 0, 0, picture.width - 1, picture.height - 1, bits, state);
}
