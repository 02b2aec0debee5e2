#pragma once
// The program's own BMP reader and writer. The reader takes bottom-up files with 1, 4, 8 or
// 24 bits per pixel, uncompressed or run-length encoded (8-bit and 4-bit), behind an OS/2 core
// header or any Windows information header but the 64-byte one; everything else is refused.

#include <cstdint>
#include <memory>
#include <vector>

#include "player/picture/picture.h"

// Decodes a BMP file held in memory. Pixel data that ends early reads as zeros; pixels that no
// run-length code writes are black. On success the picture is replaced by a new one; on failure
// it is left as it was.
bool decode_bmp(const uint8_t* data, int32_t size, std::unique_ptr<Picture>& picture);

// Width × height pixels 0x00RRGGBB as the bytes of an uncompressed bottom-up 24-bit BMP file.
// stride is the distance in bytes between the source's rows; below 1 it is width × 4. Empty for
// a negative size, missing pixels or a file beyond 2 GB.
std::vector<uint8_t> encode_bmp(const uint32_t* pixels, int32_t width, int32_t height,
                                int32_t stride);

// Writes encode_bmp's file. The file is replaced whole, so a failed write leaves the old one in
// place; the result says whether it succeeded.
bool write_bmp(const char* path, const uint32_t* pixels, int32_t width, int32_t height,
               int32_t stride);
