#pragma once
// The colour steps that rework a movie picture once, whenever the source picture is rebuilt:
// the colour source (a random, mixed or library transform), contrast, brightness and the
// reduction of precision with dither noise. Nothing here runs per frame.

#include <cstdint>

#include "player/picture/color_records.h"
#include "player/picture/picture.h"

// Maps every pixel through the record: per output channel, windowed inputs weighted, truncated,
// offset by add and limited to 0–255.
void apply_colour_transform(Picture& picture, const ColorRecord& record);

// Fills a record from 30 draws of a 32-bit generator started at seed; power 0…8 scales the
// weights to [−2^(power−1), 2^(power−1)] (power 0: [−1, 1] with full windows).
void make_random_colour(ColorRecord& record, uint32_t seed, int32_t power);

// a := a·(1 − t) + b·t with t = −mix / 100; mix 0 leaves a untouched.
void mix_colour_transforms(ColorRecord& a, const ColorRecord& b, double mix);
ChannelMap scale_channel(const ChannelMap& map, double factor);
ChannelMap add_channels(const ChannelMap& left, const ChannelMap& right);

// Pushes pixels away from mid grey (c > 0) or towards it (c < 0); a dead band around 0.
void apply_contrast(Picture& picture, double c);

// 0 black, 1 unchanged, 2 and above white; negative values work on the negative picture.
void apply_brightness(Picture& picture, double b);

// Adds one draw of noise per pixel, spanning one step of `bits` bits per channel; returns the
// noise state so that the next caller continues the sequence. bits ≥ 8 does nothing.
uint32_t dither_rect(Picture& picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t bits,
                     uint32_t state);
uint32_t dither_picture(Picture& picture, int32_t bits, uint32_t state);

// The colour source modes.
enum : int32_t {
    colour_source_original = 0,
    colour_source_random = 1,
    colour_source_library = 2,
    colour_source_transform = 3,
};
