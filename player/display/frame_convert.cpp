#include "player/display/frame_convert.h"

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/work_pool.h"

namespace {

// Going through memcpy lets p lie at any address; a plain uint32_t store would need alignment.
inline void store32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}
inline void store16(uint8_t* p, uint32_t v) {
    uint16_t w = uint16_t(v);
    std::memcpy(p, &w, 2);
}

// Keeps the top five bits of red, six of green and five of blue: 0xFF8040 gives 0xF800 | 0x0400 |
// 0x0008 = 0xFC08.
inline uint32_t to_565(uint32_t p) {
    return (p >> 3 & 0x1F) | (p >> 5 & 0x07E0) | (p >> 8 & 0xF800);
}

// Pixels four at a time as three words: b0 g0 r0 b1 | g1 r1 b2 g2 | r2 b3 g3 r3.
inline void store_24x4(uint8_t* d, const uint32_t* s) {
    // The masks and shifts drop each pixel's top byte, which would otherwise spill into the next
    // pixel's blue. Exactly 12 bytes are written.
    uint32_t p0 = s[0], p1 = s[1], p2 = s[2], p3 = s[3];
    store32(d, (p0 & 0xFFFFFF) | p1 << 24);
    store32(d + 4, (p1 >> 8 & 0xFFFF) | p2 << 16);
    store32(d + 8, (p2 >> 16 & 0xFF) | p3 << 8);
}

inline void store_24(uint8_t* d, uint32_t p) {
    d[0] = uint8_t(p);
    d[1] = uint8_t(p >> 8);
    d[2] = uint8_t(p >> 16);
}

// A row of 32-bit pixels as they are, past the caches where the processor can: the screen's
// image is read next by the X server, not by us, and writing it through the caches would first
// read every line of it and then push the frame and the engine's tables out.
void stream_row_32(uint8_t* d, const uint32_t* s, int32_t n) {
#if defined(__SSE2__)
    if ((reinterpret_cast<uintptr_t>(d) & 3) == 0) {
        for (; n > 0 && (reinterpret_cast<uintptr_t>(d) & 15) != 0; --n, ++s, d += 4)
            store32(d, *s);
        for (; n >= 4; n -= 4, s += 4, d += 16)
            _mm_stream_si128(reinterpret_cast<__m128i*>(d),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
        for (; n > 0; --n, ++s, d += 4)
            store32(d, *s);
        return;
    }
#endif
    std::memcpy(d, s, size_t(n) * 4);
}

}  // namespace

void convert_rows_32(uint8_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t src_stride,
                     int32_t count, int32_t rows) {
    // A negative count would become a huge size_t in the memcpy below.
    if (count <= 0) return;
    for (int32_t y = 0; y < rows; ++y, dst += pitch, src += src_stride)
        std::memcpy(dst, src, size_t(count) * 4);
}

void convert_rows_565(uint8_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t src_stride,
                      int32_t count, int32_t rows) {
    for (int32_t y = 0; y < rows; ++y, dst += pitch, src += src_stride) {
        uint8_t* d = dst;
        const uint32_t* s = src;
        int32_t n = count;
        for (; n >= 2; n -= 2, s += 2, d += 4)
            store32(d, to_565(s[0]) | to_565(s[1]) << 16);
        // An odd last pixel is stored as two bytes, so the row's end is not overrun: 5 pixels make
        // two words and one half word.
        if (n) store16(d, to_565(s[0]));
    }
}

void convert_rows_24(uint8_t* dst, ptrdiff_t pitch, const uint32_t* src, ptrdiff_t src_stride,
                     int32_t count, int32_t rows) {
    for (int32_t y = 0; y < rows; ++y, dst += pitch, src += src_stride) {
        uint8_t* d = dst;
        const uint32_t* s = src;
        int32_t n = count;
        for (; n >= 4; n -= 4, s += 4, d += 12)
            store_24x4(d, s);
        for (; n > 0; --n, ++s, d += 3)
            store_24(d, *s);
    }
}

void convert_rows_lookup(const PixelFormat& format, uint8_t* dst, ptrdiff_t pitch,
                         const uint32_t* src, ptrdiff_t src_stride, int32_t count, int32_t rows) {
    const uint32_t* red = format.red_lookup.get();
    const uint32_t* gb = format.gb_lookup.get();
    // Green and blue share one index, so a pixel costs two table reads; gb must cover 65536
    // entries and red 256. The top byte of p is ignored.
    auto value = [red, gb](uint32_t p) { return red[p >> 16 & 0xFF] | gb[p & 0xFFFF]; };
    const int32_t bits = format.bits_per_pixel;
    for (int32_t y = 0; y < rows; ++y, dst += pitch, src += src_stride) {
        uint8_t* d = dst;
        const uint32_t* s = src;
        int32_t n = count;
        if (bits == 32) {
            for (; n > 0; --n, ++s, d += 4)
                store32(d, value(*s));
        } else if (bits == 16) {
            // The first value is masked because table bits above the low 16 would land in the
            // second pixel; the second value loses its own in the shift.
            for (; n >= 2; n -= 2, s += 2, d += 4)
                store32(d, (value(s[0]) & 0xFFFF) | value(s[1]) << 16);
            if (n) store16(d, value(s[0]));
        } else if (bits == 24) {
            for (; n >= 4; n -= 4, s += 4, d += 12) {
                uint32_t v[4] = {value(s[0]), value(s[1]), value(s[2]), value(s[3])};
                store_24x4(d, v);
            }
            for (; n > 0; --n, ++s, d += 3)
                store_24(d, value(*s));
        }
    }
}

void convert_rows(const PixelFormat& format, uint8_t* dst, ptrdiff_t pitch, const uint32_t* src,
                  ptrdiff_t src_stride, int32_t count, int32_t rows) {
    if (format.is_standard()) {
        switch (format.bits_per_pixel) {
            case 32:
                convert_rows_32(dst, pitch, src, src_stride, count, rows);
                return;
            case 16:
                convert_rows_565(dst, pitch, src, src_stride, count, rows);
                return;
            case 24:
                convert_rows_24(dst, pitch, src, src_stride, count, rows);
                return;
        }
    }
    // A standard format of another depth also ends up here, and the lookup loop then writes
    // nothing.
    convert_rows_lookup(format, dst, pitch, src, src_stride, count, rows);
}

namespace {

// Source column of each destination column, by nearest neighbour: i × src_width / dst_width.
std::vector<int32_t> source_columns(int32_t dst_width, int32_t src_width) {
    std::vector<int32_t> columns(static_cast<size_t>(dst_width));
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i] = int32_t(int64_t(i) * src_width / dst_width);
    return columns;
}

// Destination rows first_y…last_y of the stretch (dst is the destination's row 0): each source
// row once into a row of our own, in the cache, then streamed to every screen row that shows it.
// columns are the source columns of a stretch in width, empty for none.
void stretch_stream_rows_32(uint8_t* dst, ptrdiff_t pitch, int32_t dst_width, int32_t dst_height,
                            const uint32_t* src, ptrdiff_t src_stride,
                            const std::vector<int32_t>& columns, int32_t src_height,
                            int32_t first_y, int32_t last_y) {
    const bool same_width = columns.empty();
    std::vector<uint32_t> line(columns.size());
    int32_t previous_row = -1;
    const uint32_t* out = nullptr;
    dst += first_y * pitch;
    for (int32_t y = first_y; y <= last_y; ++y, dst += pitch) {
        const int32_t row = int32_t(int64_t(y) * src_height / dst_height);
        if (row != previous_row) {
            const uint32_t* in = src + row * src_stride;
            if (same_width) {
                out = in;
            } else {
                for (size_t i = 0; i < columns.size(); ++i)
                    line[i] = in[columns[i]];
                out = line.data();
            }
            previous_row = row;
        }
        stream_row_32(dst, out, dst_width);
    }
#if defined(__SSE2__)
    _mm_sfence();  // the streamed stores are seen before whoever is told the frame is ready
#endif
}

}  // namespace

void stretch_convert_rows(const PixelFormat& format, uint8_t* dst, ptrdiff_t pitch,
                          int32_t dst_width, int32_t dst_height, const uint32_t* src,
                          ptrdiff_t src_stride, int32_t src_width, int32_t src_height,
                          bool stream) {
    if (dst_width <= 0 || dst_height <= 0 || src_width <= 0 || src_height <= 0) return;
    const bool pixels_as_they_are = format.is_standard() && format.bits_per_pixel == 32;
    if (stream && pixels_as_they_are) {
        // In row bands over the work pool, band i on the thread that drew those rows of the
        // frame where the frame has the size of the block, so they are still in its cache.
        const std::vector<int32_t> columns =
            dst_width == src_width ? std::vector<int32_t>() : source_columns(dst_width, src_width);
        for_row_bands(work_pool(), 0, dst_height - 1, 16, dst_width, [&](int32_t y0, int32_t y1) {
            stretch_stream_rows_32(dst, pitch, dst_width, dst_height, src, src_stride, columns,
                                   src_height, y0, y1);
        });
        return;
    }
    if (dst_width == src_width && dst_height == src_height) {
        convert_rows(format, dst, pitch, src, src_stride, dst_width, dst_height);
        return;
    }
    const bool same_width = dst_width == src_width;
    const std::vector<int32_t> columns =
        same_width ? std::vector<int32_t>() : source_columns(dst_width, src_width);
    std::vector<uint32_t> gathered(pixels_as_they_are ? 0 : columns.size());
    const size_t row_bytes = size_t(dst_width) * size_t(format.bits_per_pixel / 8);
    int32_t previous_row = -1;
    const uint8_t* previous_out = nullptr;
    for (int32_t y = 0; y < dst_height; ++y, dst += pitch) {
        const int32_t row = int32_t(int64_t(y) * src_height / dst_height);
        if (row == previous_row) {
            std::memcpy(dst, previous_out, row_bytes);
            continue;
        }
        const uint32_t* in = src + row * src_stride;
        if (same_width) {
            convert_rows(format, dst, pitch, in, 0, dst_width, 1);
        } else if (pixels_as_they_are) {
            // Straight into the surface: a pass through a row of our own costs more than it saves.
            for (size_t i = 0; i < columns.size(); ++i)
                store32(dst + 4 * i, in[columns[i]]);
        } else {
            for (size_t i = 0; i < columns.size(); ++i)
                gathered[i] = in[columns[i]];
            convert_rows(format, dst, pitch, gathered.data(), 0, dst_width, 1);
        }
        previous_row = row;
        previous_out = dst;
    }
}

void reference_convert_rows(const PixelFormat& format, uint8_t* dst, ptrdiff_t pitch,
                            const uint32_t* src, ptrdiff_t src_stride, int32_t count,
                            int32_t rows) {
    // Each pixel is packed by format.pack and written byte by byte, lowest first, with no
    // grouping; depths other than 16, 24 and 32 leave dst untouched.
    const int32_t bits = format.bits_per_pixel;
    if (bits != 16 && bits != 24 && bits != 32) return;
    const int32_t bytes = bits / 8;
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < count; ++x) {
            uint32_t p = src[y * src_stride + x];
            uint32_t v = format.pack(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
            uint8_t* d = dst + y * pitch + x * bytes;
            for (int32_t i = 0; i < bytes; ++i)
                d[i] = uint8_t(v >> (8 * i));
        }
    }
}
