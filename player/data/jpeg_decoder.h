#pragma once
// JPEG decoding of movie pictures, from memory, into greyscale or RGB pictures.

#include <cstdint>
#include <memory>

#include "player/picture/picture.h"

// Decodes a JPEG stream held in memory. Greyscale and colour (YCbCr or RGB) streams of 8-bit
// precision are taken; four-component (CMYK, YCCK) streams, pictures beyond the decoders' size
// bound and any decoder error are refused. A stream cut short decodes as far as it goes, the
// rest filled in by the library. On success the picture is replaced by a new one; on failure it
// is left as it was.
bool decode_jpeg(const uint8_t* data, int32_t size, std::unique_ptr<Picture>& picture);
