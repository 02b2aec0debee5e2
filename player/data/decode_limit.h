#pragma once
// The largest picture a decoder makes. A file states its own size, so without a bound a few
// damaged header bytes could ask for gigabytes.

#include <cstdint>

// A fuzzing build compiles the decoders with a lower bound of its own, so that no input it
// makes spends seconds on an empty giant picture.
#ifndef CFX_MAX_DECODED_PIXELS
#define CFX_MAX_DECODED_PIXELS (int64_t{256} * 1024 * 1024)
#endif
constexpr int64_t max_decoded_pixels = CFX_MAX_DECODED_PIXELS;

// True for a width and height of at least 1 whose product stays within the bound (no overflow:
// both factors are at most 2^32, so the product fits in 64 bits).
constexpr bool decoded_size_allowed(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= INT32_MAX && height <= INT32_MAX &&
           width * height <= max_decoded_pixels;
}

// A movie's picture is bounded by what a movie may cost, not only by what one decode may: the
// decoded picture, its copy scaled to the playlist's width and the previous movie's picture are
// alive together, so 32 megapixels (128 MiB each, far more than any frame shows) keep the whole
// player well under a gigabyte.
constexpr int64_t max_movie_pixels =
    max_decoded_pixels < (int64_t{32} << 20) ? max_decoded_pixels : (int64_t{32} << 20);

constexpr bool movie_size_allowed(int64_t width, int64_t height) {
    return decoded_size_allowed(width, height) && width * height <= max_movie_pixels;
}
