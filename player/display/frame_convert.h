#pragma once
// Rows of frame pixels (0x00RRGGBB) into surface memory of 16, 24 or 32 bits per pixel. Every
// copy of a frame onto the screen passes through here, so each form is a straight walk over
// 32-bit words; each has a plain per-pixel twin (reference_…) that the tests hold it against.
//
// A block is `rows` rows of `count` pixels: source row i starts at src + i × src_stride pixels,
// destination row i at dst + i × pitch bytes. Destination rows need no alignment.

#include <cstddef>
#include <cstdint>

#include "player/display/pixel_format.h"

// 32 bits, 888: the pixels as they are.
void convert_rows_32(uint8_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t src_stride,
                     int32_t count, int32_t rows);
// 16 bits, 565.
void convert_rows_565(uint8_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t src_stride,
                      int32_t count, int32_t rows);
// 24 bits, 888: blue, green, red bytes.
void convert_rows_24(uint8_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t src_stride,
                     int32_t count, int32_t rows);
// Any other layout through the format's tables; the low 2, 3 or 4 bytes of each value by the
// format's depth (16, 24, 32; other depths write nothing).
void convert_rows_lookup(const PixelFormat& format, uint8_t* dst, ptrdiff_t pitch,
                         const uint32_t* src, ptrdiff_t src_stride, int32_t count, int32_t rows);

// The fixed paths when the format is standard, else the tables.
void convert_rows(const PixelFormat& format, uint8_t* dst, ptrdiff_t pitch, const uint32_t* src,
                  ptrdiff_t src_stride, int32_t count, int32_t rows);

// A block of src_width × src_height frame pixels stretched by nearest neighbour onto a block of
// dst_width × dst_height surface pixels and converted as convert_rows converts, in one pass: the
// bytes that converting at the frame's size and then stretching the converted pixels
// (stretch_pixels) give. Destination column i takes source column i × src_width / dst_width,
// rows alike; a destination row that repeats the one before is a copy of it.
// With `stream`, for a destination nobody in this process reads again (the screen's image), the
// 32-bit pixels go past the caches, in row bands over the work pool; the bytes are the same.
void stretch_convert_rows(const PixelFormat& format, uint8_t* dst, ptrdiff_t pitch,
                          int32_t dst_width, int32_t dst_height, const uint32_t* src,
                          ptrdiff_t src_stride, int32_t src_width, int32_t src_height,
                          bool stream = false);

// Per pixel through PixelFormat::pack, byte by byte: what the paths above must equal.
void reference_convert_rows(const PixelFormat& format, uint8_t* dst, ptrdiff_t pitch,
                            const uint32_t* src, ptrdiff_t src_stride, int32_t count, int32_t rows);
