// Any bytes at all through the JPEG decoder: a fatal library error must come back as a failure
// and never end the process, and a decoded picture stays within the size bound.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "player/data/decode_limit.h"
#include "player/data/jpeg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > size_t(INT32_MAX)) return 0;
    std::unique_ptr<Picture> picture;
    if (decode_jpeg(data, int32_t(size), picture)) {
        if (!picture || !decoded_size_allowed(picture->width, picture->height)) __builtin_trap();
        uint32_t top = 0;
        for (size_t i = 0; i < picture->pixel_count(); ++i)
            top |= picture->pixels[i];
        if (top >> 24) __builtin_trap();
    }
    return 0;
}
