#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>

#include "player/engine/colour_mixer.h"
#include "player/picture/cpu_features.h"
#include "player/picture/picture.h"
#include "player/picture/pixel_rows.h"

// What a tile effect component does and where: kinds 1 and 2 work on the tile, 3 and 4 on the
// tile moved by its shift, 5 moves the tile's pixels onto the shifted place.
enum class ComponentKind : int32_t {
    BitOp = 1,
    ColourMap = 2,
    ShiftedBitOp = 3,
    ShiftedColourMap = 4,
    Move = 5,
};

// The common base. A layer owns its components and dispatches on kind; the concrete class
// follows from it (BitOp/ShiftedBitOp → BitOpComponent, ColourMap/ShiftedColourMap →
// ColourMapComponent, Move → MoveComponent).
class Component {
  public:
    ComponentKind kind;
    virtual ~Component() = default;

  protected:
    explicit Component(ComponentKind kind) : kind(kind) {}
    Component(const Component&) = default;
    Component& operator=(const Component&) = delete;
};

// A deep copy of any component, by its kind.
std::unique_ptr<Component> copy_component(const Component& component);

// A bitwise colour operation per pixel: 1 and, 2 or, 3 and-then-or, 4 xor, else fill.
class BitOpComponent : public Component {
  public:
    uint32_t colour1;
    uint32_t colour2;
    int32_t from_output;  // read the output picture instead of the bound source
    int32_t op;

    // Each channel is limited to 0…255 before packing; kind ShiftedBitOp when shifted != 0.
    BitOpComponent(int32_t from_output, int32_t op, int32_t r1, int32_t g1, int32_t b1, int32_t r2,
                   int32_t g2, int32_t b2, uint8_t shifted);
    BitOpComponent(const BitOpComponent&) = default;

    // Over a rectangle inside both pictures; reads source (or output) and writes output.
    void apply(Picture& output, const Picture& source, int32_t x0, int32_t y0, int32_t x1,
               int32_t y1) const;
};

// The channels of a colour map as integer lines: channel c of a pixel becomes
// (v · scale[c] + offset[c]) >> shift[c], limited to 0…255 (red, green, blue).
struct ChannelLines {
    int32_t scale[3];
    int32_t offset[3];
    int32_t shift[3];
};

// A straight line per channel, offset + slope · value limited to 0…255, as two table loads and
// an add per pixel. Where integer lines give every table entry, rows of eight pixels and more
// are worked out on vectors instead, to the same values.
class ColourMapComponent : public Component {
  public:
    static constexpr int red_count = 256;
    static constexpr int gb_count = 65536;
    uint32_t red_table[red_count];  // mapped red << 16
    uint16_t gb_table[gb_count];    // mapped green << 8 | mapped blue, by green << 8 | blue
    int32_t from_output;
    // Whether lines gives the tables as the constructor made them; whoever changes a table
    // afterwards must clear it, or the vector rows keep mapping by the old lines.
    bool linear = false;
    ChannelLines lines{};

    // Kind ShiftedColourMap when shifted != 0.
    ColourMapComponent(int32_t from_output, double offset_r, double offset_g, double offset_b,
                       double slope_r, double slope_g, double slope_b, uint8_t shifted);
    ColourMapComponent(const ColourMapComponent&) = default;

    void apply(Picture& output, const Picture& source, int32_t x0, int32_t y0, int32_t x1,
               int32_t y1) const;

  private:
    // One pixel through the tables, taken as locals by the loops (stores to the output could
    // otherwise be taken to change them). Red is masked to its byte so that a stray top byte can
    // never index past the table.
    static uint32_t map_by_tables(const uint32_t* red, const uint16_t* gb, uint32_t s) {
        return gb[s & 0xFFFF] + red[(s >> 16) & 255];
    }
    // apply by the lines, for rectangles at least eight pixels wide, where the processor has
    // AVX2; a row's last pixels go through the tables.
    void map_rows_avx2(Picture& output, const Picture& in, int32_t x0, int32_t y0, int32_t x1,
                       int32_t y1) const;
};

// Moves the tile's pixels onto the shifted place (and with swap the old content of that place
// onto the tile), by copy (mode 0), average (mode 1) or weighted mix (any other mode).
class MoveComponent : public Component {
  public:
    int32_t from_output;  // take the tile's pixels from the output, through scratch_a
    int32_t swap;
    int32_t mode;
    WeightTables weights;

    // complementary != 0: the tile's pixels weigh w1…w3, the pixels underneath 1 − w.
    // Otherwise the pixels underneath weigh w4…w6 and the tile's pixels w1…w3.
    MoveComponent(int32_t from_output, int32_t swap, int32_t mode, uint8_t complementary, double w1,
                  double w2, double w3, double w4, double w5, double w6);
    MoveComponent(const MoveComponent&) = default;

    // Tile (tx0, ty0)…(tx1, ty1) and shifted (sx0, sy0)…(sx1, sy1) have the same size and lie
    // inside the pictures; scratch_a/b are pictures of the output's size. A scratch picture that
    // is needed but missing makes the move do nothing.
    void apply(Picture& output, const Picture& source, Picture* scratch_a, Picture* scratch_b,
               int32_t tx0, int32_t ty0, int32_t tx1, int32_t ty1, int32_t sx0, int32_t sy0,
               int32_t sx1, int32_t sy1) const;
    // The same output as apply, made for the layers' tile loops: inlined, without snapshots
    // where they are not needed and with snapshots on the stack for small swapped tiles (the
    // scratch pictures are then left as they were). Other moves go to apply.
    void move_tile(Picture& output, const Picture& source, Picture* scratch_a, Picture* scratch_b,
                   int32_t tx0, int32_t ty0, int32_t tx1, int32_t ty1, int32_t sx0, int32_t sy0,
                   int32_t sx1, int32_t sy1) const;
};

// Rectangle loops of the components, inlined into the layers' tile loops.

namespace component_rows {

[[maybe_unused]] inline bool inside_both(const Picture& output, const Picture& in, int32_t x0,
                                         int32_t y0, int32_t x1, int32_t y1) {
    return x0 >= 0 && y0 >= 0 && x1 < output.width && y1 < output.height && x1 < in.width &&
           y1 < in.height;
}

// Runs op over the rectangle, reading in (source or output) and writing output, row by row.
template <typename Op>
inline void per_pixel(Picture& output, const Picture& in, int32_t x0, int32_t y0, int32_t x1,
                      int32_t y1, Op op) {
    const int32_t run = x1 - x0 + 1;
    const uint32_t* s_row = in.row(y0) + x0;
    uint32_t* d_row = output.row(y0) + x0;
    for (int32_t y = y0; y <= y1; ++y, s_row += in.width, d_row += output.width) {
        const uint32_t* s = s_row;
        uint32_t* d = d_row;
        uint32_t* end = d + run;
        while (d != end)
            *d++ = op(*s++);
    }
}

// The incoming pixel s put onto the pixel d already there: copy (mode 0) or average (mode 1).
template <int Mode>
inline uint32_t put_pixel(uint32_t s, uint32_t d) {
    if constexpr (Mode == 0) {
        return s;
    } else {
        return average_pixel(s, d);
    }
}

// put_pixel on two pixels held in a word.
template <int Mode>
inline uint64_t put_pixel_pair(uint64_t s, uint64_t d) {
    if constexpr (Mode == 0) {
        return s;
    } else {
        constexpr uint64_t low7 = uint64_t{average_halves} << 32 | average_halves;
        constexpr uint64_t low1 = uint64_t{average_round} << 32 | average_round;
        return ((s >> 1) & low7) + ((d >> 1) & low7) + (d & low1);
    }
}

#if defined(__SSE2__)
inline __m128i load_pixels4(const uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store_pixels4(uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
// put_pixel on four pixels.
template <int Mode>
inline __m128i put_pixels4(__m128i s, __m128i d) {
    if constexpr (Mode == 0) {
        return s;
    } else {
        const __m128i low7 = _mm_set1_epi32(average_halves), low1 = _mm_set1_epi32(average_round);
        return _mm_add_epi32(_mm_add_epi32(_mm_and_si128(_mm_srli_epi32(s, 1), low7),
                                           _mm_and_si128(_mm_srli_epi32(d, 1), low7)),
                             _mm_and_si128(d, low1));
    }
}
#endif

template <int Mode>
inline void put_row(uint32_t* d, const uint32_t* s, int32_t n) {
    if constexpr (Mode == 0) {
        copy_row(d, s, n);
    } else {
        average_row(d, s, n);
    }
}

// Overlapping swaps of tiles up to this many pixels are snapshot on the stack.
constexpr int32_t small_tile = 256;

// The pixel work of a move of mode 0 (copy) or 1 (average) with the flags fixed, on the output
// (out, pitch) and the bound source (in, in_pitch); the tile at (tx0, ty0) and the shifted place
// at (sx0, sy0) are w × h. Gives the output that MoveComponent::apply gives, without touching
// the scratch pictures; returns false, having done nothing, for a swap of overlapping
// rectangles larger than small_tile, which needs the scratch pictures.
template <int Mode, bool FromOutput, bool Swap>
inline bool move_rect(uint32_t* out, int32_t pitch, const uint32_t* in, int32_t in_pitch,
                      int32_t tx0, int32_t ty0, int32_t w, int32_t h, int32_t sx0, int32_t sy0) {
    uint32_t* t_row = out + static_cast<ptrdiff_t>(ty0) * pitch + tx0;
    uint32_t* s_row = out + static_cast<ptrdiff_t>(sy0) * pitch + sx0;
    const uint32_t* in_row = in + static_cast<ptrdiff_t>(ty0) * in_pitch + tx0;
    if constexpr (!FromOutput && !Swap) {
        // From another picture: nothing read is written.
        for (int32_t y = 0; y < h; ++y, s_row += pitch, in_row += in_pitch)
            put_row<Mode>(s_row, in_row, w);
        return true;
    }
    if (w == 1 && h == 1) {
        // Single pixels, the commonest tiles of all: read both before anything is written.
        const uint32_t a = FromOutput ? *t_row : *in_row, b = *s_row;
        *s_row = put_pixel<Mode>(a, b);
        if constexpr (Swap) *t_row = put_pixel<Mode>(b, *t_row);
        return true;
    }
    const int32_t ddx = sx0 - tx0;
    const int32_t ddy = sy0 - ty0;
    if constexpr (FromOutput && !Swap) {
#if defined(__SSE2__)
        if (Mode == 0 && w >= 4 && w <= 8 && h <= 4) {
            // A small copy reads the whole tile into registers before it writes any of it, each
            // row as two chunks of four that overlap in the middle, without the order below.
            const int32_t b = w - 4;
            __m128i rows_a[4], rows_b[4];
            for (int32_t y = 0; y < h; ++y) {
                rows_a[y] = load_pixels4(t_row + y * pitch);
                rows_b[y] = load_pixels4(t_row + y * pitch + b);
            }
            for (int32_t y = 0; y < h; ++y) {
                store_pixels4(s_row + y * pitch, rows_a[y]);
                store_pixels4(s_row + y * pitch + b, rows_b[y]);
            }
            return true;
        }
#endif
        // In place, in an order that reads every pixel of the tile before the move writes over
        // it: rows from the far side of the shift; within one row a copy acts as memmove and an
        // average runs away from the shifted place.
        if (Mode == 0 || ddy != 0) {
            const bool from_bottom = ddy > 0;
            const ptrdiff_t step = from_bottom ? -pitch : pitch;
            const ptrdiff_t last = static_cast<ptrdiff_t>(h - 1) * pitch;
            uint32_t* t = from_bottom ? t_row + last : t_row;
            uint32_t* s = from_bottom ? s_row + last : s_row;
            for (int32_t y = 0; y < h; ++y, t += step, s += step)
                put_row<Mode>(s, t, w);
        } else if (ddx > 0) {
            for (int32_t y = 0; y < h; ++y, t_row += pitch, s_row += pitch)
                for (int32_t x = w - 1; x >= 0; --x)
                    s_row[x] = put_pixel<Mode>(t_row[x], s_row[x]);
        } else {
            for (int32_t y = 0; y < h; ++y, t_row += pitch, s_row += pitch)
                for (int32_t x = 0; x < w; ++x)
                    s_row[x] = put_pixel<Mode>(t_row[x], s_row[x]);
        }
        return true;
    }
    if (w == 2 && h <= 4) {
        // Two pixels a row, the commonest swaps: whether the rectangles overlap is random for
        // such tiles, so instead of a branch on it the rows go through words, which gives both
        // cases alike: the shifted rows from the tile's (in the output or the source) as they
        // were, then the tile's rows from the shifted ones as they were and the tile's as they
        // are now.
        const uint32_t* from = FromOutput ? t_row : in_row;
        const ptrdiff_t from_pitch = FromOutput ? pitch : in_pitch;
        uint64_t tile_rows[4], shifted_rows[4];
        for (int32_t y = 0; y < h; ++y) {
            std::memcpy(&tile_rows[y], from + y * from_pitch, 8);
            std::memcpy(&shifted_rows[y], s_row + y * pitch, 8);
        }
        for (int32_t y = 0; y < h; ++y) {
            const uint64_t v = put_pixel_pair<Mode>(tile_rows[y], shifted_rows[y]);
            std::memcpy(s_row + y * pitch, &v, 8);
        }
        for (int32_t y = 0; y < h; ++y) {
            uint64_t now;
            std::memcpy(&now, t_row + y * pitch, 8);
            const uint64_t v = put_pixel_pair<Mode>(shifted_rows[y], now);
            std::memcpy(t_row + y * pitch, &v, 8);
        }
        return true;
    }
    if constexpr (FromOutput) {
#if defined(__SSE2__)
        if (w > 4 && w <= 8 && h <= 4) {
            // Five to eight pixels a row the same way, each row as two chunks of four that
            // overlap in the middle (both chunks of a row are worked out before either is stored,
            // so the pixels they share get the same value twice).
            const int32_t b = w - 4;
            __m128i tile_a[4], tile_b[4], shifted_a[4], shifted_b[4];
            for (int32_t y = 0; y < h; ++y) {
                tile_a[y] = load_pixels4(t_row + y * pitch);
                tile_b[y] = load_pixels4(t_row + y * pitch + b);
                shifted_a[y] = load_pixels4(s_row + y * pitch);
                shifted_b[y] = load_pixels4(s_row + y * pitch + b);
            }
            for (int32_t y = 0; y < h; ++y) {
                const __m128i va = put_pixels4<Mode>(tile_a[y], shifted_a[y]);
                const __m128i vb = put_pixels4<Mode>(tile_b[y], shifted_b[y]);
                store_pixels4(s_row + y * pitch, va);
                store_pixels4(s_row + y * pitch + b, vb);
            }
            for (int32_t y = 0; y < h; ++y) {
                const __m128i na = load_pixels4(t_row + y * pitch);
                const __m128i nb = load_pixels4(t_row + y * pitch + b);
                const __m128i va = put_pixels4<Mode>(shifted_a[y], na);
                const __m128i vb = put_pixels4<Mode>(shifted_b[y], nb);
                store_pixels4(t_row + y * pitch, va);
                store_pixels4(t_row + y * pitch + b, vb);
            }
            return true;
        }
#endif
    }
    // Bitwise: the shifts are random, so branches on them would mostly be mispredicted.
    const bool apart = (ddx >= w) | (-ddx >= w) | (ddy >= h) | (-ddy >= h);
    if (apart) {
        // Every pixel of the two rectangles is read before it is written, pixel by pixel.
        for (int32_t y = 0; y < h; ++y, t_row += pitch, s_row += pitch, in_row += in_pitch) {
            if constexpr (FromOutput) {
                for (int32_t x = 0; x < w; ++x) {
                    const uint32_t a = t_row[x], b = s_row[x];
                    s_row[x] = put_pixel<Mode>(a, b);
                    t_row[x] = put_pixel<Mode>(b, a);
                }
            } else {
                for (int32_t x = 0; x < w; ++x) {
                    const uint32_t b = s_row[x];
                    s_row[x] = put_pixel<Mode>(in_row[x], b);
                    t_row[x] = put_pixel<Mode>(b, t_row[x]);
                }
            }
        }
        return true;
    }
    if (w * h > small_tile) return false;
    // Overlapping and small: the snapshots the scratch pictures would hold, kept on the stack.
    uint32_t tile_copy[small_tile];
    uint32_t shifted_copy[small_tile];
    // Row by row through copy_row: short rows are a few word moves, not a library call each.
    if constexpr (FromOutput) {
        const uint32_t* t = t_row;
        for (int32_t y = 0; y < h; ++y, t += pitch)
            copy_row(tile_copy + y * w, t, w);
    }
    {
        const uint32_t* s = s_row;
        for (int32_t y = 0; y < h; ++y, s += pitch)
            copy_row(shifted_copy + y * w, s, w);
    }
    {
        uint32_t* s = s_row;
        const uint32_t* from = FromOutput ? tile_copy : in_row;
        const int32_t from_pitch = FromOutput ? w : in_pitch;
        for (int32_t y = 0; y < h; ++y, s += pitch, from += from_pitch)
            put_row<Mode>(s, from, w);
    }
    {
        uint32_t* t = t_row;
        for (int32_t y = 0; y < h; ++y, t += pitch)
            put_row<Mode>(t, shifted_copy + y * w, w);
    }
    return true;
}

}  // namespace component_rows

inline void BitOpComponent::apply(Picture& output, const Picture& source, int32_t x0, int32_t y0,
                                  int32_t x1, int32_t y1) const {
    using component_rows::per_pixel;
    if (x1 < x0 || y1 < y0) return;
    const Picture& in = from_output ? output : source;
    assert(component_rows::inside_both(output, in, x0, y0, x1, y1));
    const uint32_t c1 = colour1, c2 = colour2;
    // One loop per operation, so that the inner loop is a single instruction per pixel.
    switch (op) {
        case 1:
            per_pixel(output, in, x0, y0, x1, y1, [c1](uint32_t s) { return s & c1; });
            break;
        case 2:
            per_pixel(output, in, x0, y0, x1, y1, [c1](uint32_t s) { return s | c1; });
            break;
        case 3:
            per_pixel(output, in, x0, y0, x1, y1, [c1, c2](uint32_t s) { return (s & c1) | c2; });
            break;
        case 4:
            per_pixel(output, in, x0, y0, x1, y1, [c1](uint32_t s) { return s ^ c1; });
            break;
        default:
            per_pixel(output, in, x0, y0, x1, y1, [c1](uint32_t) { return c1; });
            break;
    }
}

inline void ColourMapComponent::apply(Picture& output, const Picture& source, int32_t x0,
                                      int32_t y0, int32_t x1, int32_t y1) const {
    if (x1 < x0 || y1 < y0) return;
    const Picture& in = from_output ? output : source;
    assert(component_rows::inside_both(output, in, x0, y0, x1, y1));
    if (linear && x1 - x0 >= 7 && cpu_has_avx2()) {
        map_rows_avx2(output, in, x0, y0, x1, y1);
        return;
    }
    const uint32_t* red = red_table;
    const uint16_t* gb = gb_table;
    component_rows::per_pixel(output, in, x0, y0, x1, y1,
                              [red, gb](uint32_t s) { return map_by_tables(red, gb, s); });
}

inline void MoveComponent::move_tile(Picture& output, const Picture& source, Picture* scratch_a,
                                     Picture* scratch_b, int32_t tx0, int32_t ty0, int32_t tx1,
                                     int32_t ty1, int32_t sx0, int32_t sy0, int32_t sx1,
                                     int32_t sy1) const {
    using component_rows::move_rect;
    if ((from_output && !scratch_a) || (swap && !scratch_b)) return;
    const int32_t w = tx1 - tx0 + 1;
    const int32_t h = ty1 - ty0 + 1;
    if (w < 1 || h < 1) return;
    assert(component_rows::inside_both(output, source, tx0, ty0, tx1, ty1));
    assert(sx0 >= 0 && sy0 >= 0 && sx1 < output.width && sy1 < output.height);
    uint32_t* out = output.pixels.get();
    const uint32_t* in = source.pixels.get();
    const int32_t p = output.width, q = source.width;
    bool done = false;
    const int variant = (mode == 0   ? 0
                         : mode == 1 ? 4
                                     : 8) +
                        (from_output ? 2 : 0) + (swap ? 1 : 0);
    switch (variant) {
        case 0:
            done = move_rect<0, false, false>(out, p, in, q, tx0, ty0, w, h, sx0, sy0);
            break;
        case 1:
            done = move_rect<0, false, true>(out, p, in, q, tx0, ty0, w, h, sx0, sy0);
            break;
        case 2:
            done = move_rect<0, true, false>(out, p, in, q, tx0, ty0, w, h, sx0, sy0);
            break;
        case 3:
            done = move_rect<0, true, true>(out, p, in, q, tx0, ty0, w, h, sx0, sy0);
            break;
        case 4:
            done = move_rect<1, false, false>(out, p, in, q, tx0, ty0, w, h, sx0, sy0);
            break;
        case 5:
            done = move_rect<1, false, true>(out, p, in, q, tx0, ty0, w, h, sx0, sy0);
            break;
        case 6:
            done = move_rect<1, true, false>(out, p, in, q, tx0, ty0, w, h, sx0, sy0);
            break;
        case 7:
            done = move_rect<1, true, true>(out, p, in, q, tx0, ty0, w, h, sx0, sy0);
            break;
        default:
            break;
    }
    if (!done) apply(output, source, scratch_a, scratch_b, tx0, ty0, tx1, ty1, sx0, sy0, sx1, sy1);
}
