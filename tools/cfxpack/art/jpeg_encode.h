#pragma once
// JPEG encoding of finished pictures, into memory.

#include <cstdint>
#include <vector>

// Encodes 8-bit samples (components 3: RGB, 1: grey; rows from the top) as a baseline JPEG of
// that quality. False, with out emptied, when the encoder fails.
bool encode_jpeg(const uint8_t* samples, int width, int height, int components, int quality,
                 std::vector<uint8_t>* out);
