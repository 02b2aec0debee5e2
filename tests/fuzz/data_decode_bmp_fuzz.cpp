// Any bytes at all through the BMP reader: it must refuse or decode, never read outside the
// block, and decode only pictures whose size it checked.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "player/data/bmp_file.h"
#include "player/data/decode_limit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > size_t(INT32_MAX)) return 0;
    std::unique_ptr<Picture> picture;
    if (decode_bmp(data, int32_t(size), picture)) {
        if (!picture || !decoded_size_allowed(picture->width, picture->height)) __builtin_trap();
        // Every pixel keeps its top byte clear.
        uint32_t top = 0;
        for (size_t i = 0; i < picture->pixel_count(); ++i)
            top |= picture->pixels[i];
        if (top >> 24) __builtin_trap();
    }
    return 0;
}
