#include "player/engine/components.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

uint32_t limit(int64_t v) {
    return v < 0 ? 0 : (v > 255 ? 255 : static_cast<uint32_t>(v));
}

uint32_t pack(int32_t r, int32_t g, int32_t b) {
    return limit(r) << 16 | limit(g) << 8 | limit(b);
}

// offset + slope · i, rounded by +0.5 and truncation, limited to 0…255.
uint32_t map_channel(int i, double offset, double slope) {
    // 99.6 + 0.5 truncates to 99 + 1 = 100. Truncation goes towards zero and would misround
    // negative sums, but those end at 0 anyway.
    return limit(trunc_int(i * slope + offset + 0.5));
}

// An integer line (scale, offset, shift) with clamp((v · scale + offset) >> shift) ==
// table[v] >> table_shift & 255 for every v. Each entry bounds v · scale + offset from below
// (unless it is 0, which takes everything below) and from above (unless it is 255); a scale
// fits when every pair of entries leaves room for an offset, and then every entry does.
// Shifts from 16 up give lines that follow the doubles' rounding more finely. False when no
// line fits in 32 bits.
bool fit_line(const uint32_t* table, int table_shift, int32_t& scale, int32_t& offset,
              int32_t& shift) {
    int64_t t[256];
    for (int v = 0; v < 256; ++v)
        t[v] = table[v] >> table_shift & 255;
    for (int k = 16; k <= 22; ++k) {
        const int64_t one = int64_t{1} << k;
        auto low = [&](int v) { return t[v] * one; };
        auto high = [&](int v) { return t[v] * one + one - 1; };
        // Over pairs i > j: low(i) − high(j) ≤ (i − j) · scale ≤ high(i) − low(j).
        int64_t least = INT32_MIN, most = INT32_MAX;
        for (int i = 1; i < 256; ++i) {
            for (int j = 0; j < i; ++j) {
                const int64_t d = i - j;
                if (t[i] > 0 && t[j] < 255) {
                    const int64_t n = low(i) - high(j);  // scale ≥ n / d
                    least = std::max(least, n >= 0 ? (n + d - 1) / d : -(-n / d));
                }
                if (t[i] < 255 && t[j] > 0) {
                    const int64_t n = high(i) - low(j);  // scale ≤ n / d
                    most = std::min(most, n >= 0 ? n / d : -((-n + d - 1) / d));
                }
            }
        }
        if (least > most) continue;
        // Of the scales and offsets that fit, those nearest 0 keep the sums smallest.
        const int64_t s = std::clamp<int64_t>(0, least, most);
        int64_t c_least = INT32_MIN, c_most = INT32_MAX;
        for (int v = 0; v < 256; ++v) {
            if (t[v] > 0) c_least = std::max(c_least, low(v) - v * s);
            if (t[v] < 255) c_most = std::min(c_most, high(v) - v * s);
        }
        const int64_t c = std::clamp<int64_t>(0, c_least, c_most);
        // Inside 32 bits at both ends of the value range, where the sums are largest.
        if (c < INT32_MIN / 2 || c > INT32_MAX / 2 || std::abs(255 * s + c) > INT32_MAX / 2)
            continue;
        scale = static_cast<int32_t>(s);
        offset = static_cast<int32_t>(c);
        shift = k;
        return true;
    }
    return false;
}

#if defined(__x86_64__)
// One channel of eight pixels (values 0…255 in 32-bit lanes) through its line, limited.
[[gnu::target("avx2")]] inline __m256i map_channel_avx2(__m256i v, __m256i scale, __m256i offset,
                                                        __m128i shift) {
    const __m256i y =
        _mm256_sra_epi32(_mm256_add_epi32(_mm256_mullo_epi32(v, scale), offset), shift);
    return _mm256_min_epi32(_mm256_max_epi32(y, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

// Eight pixels at a time: each channel multiplied, shifted and limited in 32-bit lanes.
[[gnu::target("avx2")]] int32_t map_run_avx2(uint32_t* d, const uint32_t* s, int32_t run,
                                             const ChannelLines& lines) {
    const __m256i byte = _mm256_set1_epi32(255);
    __m256i scale[3], offset[3];
    __m128i shift[3];
    for (int c = 0; c < 3; ++c) {
        scale[c] = _mm256_set1_epi32(lines.scale[c]);
        offset[c] = _mm256_set1_epi32(lines.offset[c]);
        shift[c] = _mm_cvtsi32_si128(lines.shift[c]);
    }
    int32_t x = 0;
    for (; x + 8 <= run; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        const __m256i r = map_channel_avx2(_mm256_and_si256(_mm256_srli_epi32(p, 16), byte),
                                           scale[0], offset[0], shift[0]);
        const __m256i g = map_channel_avx2(_mm256_and_si256(_mm256_srli_epi32(p, 8), byte),
                                           scale[1], offset[1], shift[1]);
        const __m256i b =
            map_channel_avx2(_mm256_and_si256(p, byte), scale[2], offset[2], shift[2]);
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(d + x),
            _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(r, 16), _mm256_slli_epi32(g, 8)), b));
    }
    return x;
}
#endif

}  // namespace

// The casts are unchecked, so kind must match the real class. Shifted and plain variants share a
// class, and the copied kind keeps them apart. A new kind needs a case here, or its copy is null.
std::unique_ptr<Component> copy_component(const Component& component) {
    switch (component.kind) {
        case ComponentKind::BitOp:
        case ComponentKind::ShiftedBitOp:
            return std::make_unique<BitOpComponent>(static_cast<const BitOpComponent&>(component));
        case ComponentKind::ColourMap:
        case ComponentKind::ShiftedColourMap:
            return std::make_unique<ColourMapComponent>(
                static_cast<const ColourMapComponent&>(component));
        case ComponentKind::Move:
            return std::make_unique<MoveComponent>(static_cast<const MoveComponent&>(component));
    }
    return nullptr;
}

BitOpComponent::BitOpComponent(int32_t from_output, int32_t op, int32_t r1, int32_t g1, int32_t b1,
                               int32_t r2, int32_t g2, int32_t b2, uint8_t shifted)
    : Component(shifted ? ComponentKind::ShiftedBitOp : ComponentKind::BitOp),
      colour1(pack(r1, g1, b1)),
      colour2(pack(r2, g2, b2)),
      from_output(from_output),
      op(op) {}

ColourMapComponent::ColourMapComponent(int32_t from_output, double offset_r, double offset_g,
                                       double offset_b, double slope_r, double slope_g,
                                       double slope_b, uint8_t shifted)
    : Component(shifted ? ComponentKind::ShiftedColourMap : ComponentKind::ColourMap),
      from_output(from_output) {
    uint32_t green[red_count], blue[red_count];
    for (int i = 0; i < red_count; ++i) {
        red_table[i] = map_channel(i, offset_r, slope_r) << 16;
        green[i] = map_channel(i, offset_g, slope_g);
        blue[i] = map_channel(i, offset_b, slope_b);
    }
    for (int v = 0; v < gb_count; ++v)
        gb_table[v] = static_cast<uint16_t>(green[v >> 8] << 8 | blue[v & 255]);
    linear = fit_line(red_table, 16, lines.scale[0], lines.offset[0], lines.shift[0]) &&
             fit_line(green, 0, lines.scale[1], lines.offset[1], lines.shift[1]) &&
             fit_line(blue, 0, lines.scale[2], lines.offset[2], lines.shift[2]);
}

void ColourMapComponent::map_rows_avx2(Picture& output, const Picture& in, int32_t x0, int32_t y0,
                                       int32_t x1, int32_t y1) const {
    const int32_t run = x1 - x0 + 1;
    const uint32_t* red = red_table;
    const uint16_t* gb = gb_table;
    for (int32_t y = y0; y <= y1; ++y) {
        const uint32_t* s = in.row(y) + x0;
        uint32_t* d = output.row(y) + x0;
        int32_t x = 0;
#if defined(__x86_64__)
        x = map_run_avx2(d, s, run, lines);
#endif
        for (; x < run; ++x)
            d[x] = map_by_tables(red, gb, s[x]);
    }
}

MoveComponent::MoveComponent(int32_t from_output, int32_t swap, int32_t mode, uint8_t complementary,
                             double w1, double w2, double w3, double w4, double w5, double w6)
    : Component(ComponentKind::Move), from_output(from_output), swap(swap), mode(mode) {
    weights.set_crossfade(0, 0, 0);
    // w1…w3 weigh the incoming pixels in both cases. The output gets 1 − w when complementary, and
    // w4…w6 otherwise.
    if (complementary)
        weights.set_crossfade(w1, w2, w3);
    else
        weights.set_weights(w4, w5, w6, w1, w2, w3);
}

void MoveComponent::apply(Picture& output, const Picture& source, Picture* scratch_a,
                          Picture* scratch_b, int32_t tx0, int32_t ty0, int32_t tx1, int32_t ty1,
                          int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1) const {
    // Without a scratch picture it needs, the move draws nothing at all, not just a part.
    if ((from_output && !scratch_a) || (swap && !scratch_b)) return;
    auto put = [this, &output](int32_t dx, int32_t dy, const Picture& from, int32_t x0, int32_t y0,
                               int32_t x1, int32_t y1) {
        if (mode == 0)
            output.copy_rect(dx, dy, from, x0, y0, x1, y1);
        else if (mode == 1)
            output.average_rect(dx, dy, from, x0, y0, x1, y1);
        else
            weights.mix_rect(output, dx, dy, from, x0, y0, x1, y1);
    };
    // Reading the output goes through a snapshot, because the shifted place may overlap the
    // tile and is written before the tile's pixels have all been read.
    const Picture* tile_from = &source;
    if (from_output) {
        scratch_a->copy_rect(tx0, ty0, output, tx0, ty0, tx1, ty1);
        tile_from = scratch_a;
    }
    if (swap) {
        // Saved before the next line overwrites this place; otherwise the tile would get back its
        // own pixels. The snapshot keeps the output's coordinates, so the scratch picture must
        // cover them.
        scratch_b->copy_rect(sx0, sy0, output, sx0, sy0, sx1, sy1);
        put(sx0, sy0, *tile_from, tx0, ty0, tx1, ty1);
        // Where the two places overlap, modes other than 0 blend with what the first put has just
        // written.
        put(tx0, ty0, *scratch_b, sx0, sy0, sx1, sy1);
    } else {
        put(sx0, sy0, *tile_from, tx0, ty0, tx1, ty1);
    }
}
