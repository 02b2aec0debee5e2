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
