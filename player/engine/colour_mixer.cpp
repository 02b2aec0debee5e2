#include "player/engine/colour_mixer.h"

#include <algorithm>
#include <cassert>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

int32_t limit(int64_t v) {
    return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int32_t>(v));
}

bool is_unit_weight(double w) {
    return w >= 0.0 && w <= 1.0;
}

void fill_weight_table(int32_t* table, double w, bool clamped) {
    for (int i = 0; i < WeightTables::count; ++i) {
        double v = i * w;
        if (clamped) {
            // The small lift keeps products such as 255 × 0.2 from landing just below an integer.
            table[i] = limit(trunc_int(v + 0.0001));
        } else {
            if (v > 0.1) v -= 0.1;
            if (v < -0.1) v += 0.1;
            table[i] = trunc_int(v);
        }
    }
}

uint16_t fixed_term(const MixerTables::FixedTerm& t, int32_t i) {
    const uint32_t product = static_cast<uint32_t>(i + t.offset) * t.mul;
    return static_cast<uint16_t>((product >> 16) + t.bias);
}

// The inverse of an odd number modulo 2^16, by Newton steps (each doubles the correct bits).
uint32_t odd_inverse(uint32_t u) {
    uint32_t x = u;
    for (int k = 0; k < 4; ++k)
        x *= 2 - u * x;
    return x & 0xFFFF;
}

// Looks for offset, mul and bias that give every entry of a limited table (values 0…255) and
// proves the result on all 256 of them. term(i) = ((i·mul + c) >> 16) + K with c = offset·mul mod
// 2^16: for a candidate mul near w·2^16 each entry bounds c from both sides, and an offset is
// found for a c in the common range.
bool find_fixed_term(const int32_t* entry, double w, MixerTables::FixedTerm& out) {
    if (!(w > -1.0 && w < 2.0)) return false;  // also refuses NaN; such tables are not linear
    const int64_t near = static_cast<int64_t>(w * 65536.0);
    for (int64_t m = near - 2; m <= near + 3; ++m) {
        if (m < 0 || m > 65535) continue;
        int64_t lo = 0, hi = 65535;
        for (int i = 0; i < WeightTables::count; ++i) {
            lo = std::max(lo, entry[i] * int64_t{65536} - i * m);
            hi = std::min(hi, entry[i] * int64_t{65536} + 65535 - i * m);
        }
        if (lo > hi) continue;
        // offset·m mod 2^16 takes the multiples of 2^t (t the trailing zero bits of m).
        const int t = m == 0 ? 16 : __builtin_ctz(static_cast<uint32_t>(m));
        const int64_t step = int64_t{1} << t;
        int64_t c = (lo + step - 1) / step * step;
        for (int tries = 0; tries < 8 && c <= hi; ++tries, c += step) {
            uint32_t offset = 0;
            if (m != 0) {
                const uint32_t mask = (uint32_t{1} << (16 - t)) - 1;
                const uint32_t u = static_cast<uint32_t>(m) >> t;
                offset = (static_cast<uint32_t>(c >> t) * odd_inverse(u)) & mask;
            } else if (c != 0) {
                break;
            }
            if (offset > 65535 - 255) continue;  // i + offset must stay within 16 bits
            MixerTables::FixedTerm term;
            term.offset = static_cast<uint16_t>(offset);
            term.mul = static_cast<uint16_t>(m);
            term.bias = static_cast<uint16_t>(0u - ((uint64_t{offset} * m) >> 16));
            bool exact = true;
            for (int i = 0; i < WeightTables::count && exact; ++i)
                exact = fixed_term(term, i) == entry[i];
            if (exact) {
                out = term;
                return true;
            }
        }
    }
    return false;
}

int32_t largest(const int32_t* entry) {
    int32_t v = entry[0];
    for (int i = 1; i < WeightTables::count; ++i)
        v = std::max(v, entry[i]);
    return v;
}

#if defined(__SSE2__)
// Four pixels at a time with the fixed-point terms: bytes widen to 16-bit lanes (blue, green,
// red, top), each term is an add, a high multiply and an add, and the sums narrow back. The top
// lane's multiplier is 0, so the top byte comes out 0 as from the tables. Returns the pixels done.
int32_t crossfade_run_sse2(uint32_t* d, const uint32_t* s, int32_t run, const __m128i* k) {
    const __m128i zero = _mm_setzero_si128();
    int32_t x = 0;
    for (; x + 4 <= run; x += 4) {
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        const __m128i d_lo = _mm_unpacklo_epi8(dv, zero), d_hi = _mm_unpackhi_epi8(dv, zero);
        const __m128i s_lo = _mm_unpacklo_epi8(sv, zero), s_hi = _mm_unpackhi_epi8(sv, zero);
        const __m128i lo =
            _mm_add_epi16(_mm_add_epi16(_mm_mulhi_epu16(_mm_add_epi16(d_lo, k[0]), k[1]),
                                        _mm_mulhi_epu16(_mm_add_epi16(s_lo, k[2]), k[3])),
                          k[4]);
        const __m128i hi =
            _mm_add_epi16(_mm_add_epi16(_mm_mulhi_epu16(_mm_add_epi16(d_hi, k[0]), k[1]),
                                        _mm_mulhi_epu16(_mm_add_epi16(s_hi, k[2]), k[3])),
                          k[4]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
    }
    return x;
}
#endif

}  // namespace

void WeightTables::set_weights(double dst_r, double dst_g, double dst_b, double src_r, double src_g,
                               double src_b) {
    const bool clamped = is_unit_weight(dst_r) && is_unit_weight(dst_g) && is_unit_weight(dst_b) &&
                         is_unit_weight(src_r) && is_unit_weight(src_g) && is_unit_weight(src_b);
    fill_weight_table(this->src_r, src_r, clamped);
    fill_weight_table(this->src_g, src_g, clamped);
    fill_weight_table(this->src_b, src_b, clamped);
    fill_weight_table(this->dst_r, dst_r, clamped);
    fill_weight_table(this->dst_g, dst_g, clamped);
    fill_weight_table(this->dst_b, dst_b, clamped);
}

void WeightTables::set_crossfade(double r, double g, double b) {
    set_weights(1 - r, 1 - g, 1 - b, r, g, b);
}

void WeightTables::mix_rect(Picture& out, int32_t dx, int32_t dy, const Picture& src, int32_t sx0,
                            int32_t sy0, int32_t sx1, int32_t sy1) const {
    if (sx1 < sx0 || sy1 < sy0) return;
    assert(sx0 >= 0 && sy0 >= 0 && sx1 < src.width && sy1 < src.height);
    assert(dx >= 0 && dy >= 0 && dx + sx1 - sx0 < out.width && dy + sy1 - sy0 < out.height);
    const int32_t run = sx1 - sx0 + 1;
    const uint32_t* s_row = src.row(sy0) + sx0;
    uint32_t* d_row = out.row(dy) + dx;
    for (int32_t y = sy0; y <= sy1; ++y, s_row += src.width, d_row += out.width) {
        const uint32_t* s = s_row;
        uint32_t* d = d_row;
        uint32_t* end = d + run;
        while (d != end) {
            // Red is masked to its byte so that a stray top byte can never index past a table.
            const uint32_t dv = *d, sv = *s++;
            const int32_t red = limit(int64_t{dst_r[(dv >> 16) & 255]} + src_r[(sv >> 16) & 255]);
            const int32_t green = limit(int64_t{dst_g[(dv >> 8) & 255]} + src_g[(sv >> 8) & 255]);
            const int32_t blue = limit(int64_t{dst_b[dv & 255]} + src_b[sv & 255]);
            *d++ = static_cast<uint32_t>(red << 16 | green << 8 | blue);
        }
    }
}

void MixerTables::build(double r, double g, double b) {
    set_crossfade(r, g, b);
    for (int i = 0; i < red_count; ++i) {
        dst_red[i] = static_cast<uint32_t>(limit(dst_r[i])) << 16;
        src_red[i] = static_cast<uint32_t>(limit(src_r[i])) << 16;
    }
    for (int v = 0; v < gb_count; ++v) {
        dst_gb[v] = static_cast<uint16_t>(limit(dst_g[v >> 8]) << 8 | limit(dst_b[v & 255]));
        src_gb[v] = static_cast<uint16_t>(limit(src_g[v >> 8]) << 8 | limit(src_b[v & 255]));
    }
    // The computed crossfade gives per channel limit(dst term) + limit(src term), exactly the
    // packed tables' sum as long as no channel's sum passes 255 (then no carry reaches the next
    // channel and the 16-bit sums narrow to bytes unchanged). Both are proven here: every term
    // entry by entry, the sums by their largest terms.
    const double weight_dst[3] = {1 - b, 1 - g, 1 - r};
    const double weight_src[3] = {b, g, r};
    const int32_t* table_dst[3] = {dst_b, dst_g, dst_r};
    const int32_t* table_src[3] = {src_b, src_g, src_r};
    fixed_point = true;
    for (int c = 0; c < 3 && fixed_point; ++c) {
        int32_t entry_dst[count], entry_src[count];
        for (int i = 0; i < count; ++i) {
            entry_dst[i] = limit(table_dst[c][i]);
            entry_src[i] = limit(table_src[c][i]);
        }
        fixed_point = largest(entry_dst) + largest(entry_src) <= 255 &&
                      find_fixed_term(entry_dst, weight_dst[c], fixed_dst[c]) &&
                      find_fixed_term(entry_src, weight_src[c], fixed_src[c]);
    }
}

void MixerTables::crossfade_rect(Picture& out, int32_t dx, int32_t dy, const Picture& src,
                                 int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1) const {
    crossfade(out, dx, dy, src, sx0, sy0, sx1, sy1, fixed_point);
}

void MixerTables::crossfade_rect_by_tables(Picture& out, int32_t dx, int32_t dy, const Picture& src,
                                           int32_t sx0, int32_t sy0, int32_t sx1,
                                           int32_t sy1) const {
    crossfade(out, dx, dy, src, sx0, sy0, sx1, sy1, false);
}

void MixerTables::crossfade(Picture& out, int32_t dx, int32_t dy, const Picture& src, int32_t sx0,
                            int32_t sy0, int32_t sx1, int32_t sy1, bool computed) const {
    if (sx1 < sx0 || sy1 < sy0) return;
    assert(sx0 >= 0 && sy0 >= 0 && sx1 < src.width && sy1 < src.height);
    assert(dx >= 0 && dy >= 0 && dx + sx1 - sx0 < out.width && dy + sy1 - sy0 < out.height);
    const int32_t run = sx1 - sx0 + 1;
    const uint32_t* s_row = src.row(sy0) + sx0;
    uint32_t* d_row = out.row(dy) + dx;
#if defined(__SSE2__)
    // Lanes blue, green, red, top for two pixels; the two biases add into one.
    __m128i k[5];
    if (computed) {
        auto lanes = [](uint16_t b, uint16_t g, uint16_t r) {
            return _mm_setr_epi16(static_cast<int16_t>(b), static_cast<int16_t>(g),
                                  static_cast<int16_t>(r), 0, static_cast<int16_t>(b),
                                  static_cast<int16_t>(g), static_cast<int16_t>(r), 0);
        };
        const FixedTerm* fd = fixed_dst;
        const FixedTerm* fs = fixed_src;
        k[0] = lanes(fd[0].offset, fd[1].offset, fd[2].offset);
        k[1] = lanes(fd[0].mul, fd[1].mul, fd[2].mul);
        k[2] = lanes(fs[0].offset, fs[1].offset, fs[2].offset);
        k[3] = lanes(fs[0].mul, fs[1].mul, fs[2].mul);
        k[4] = lanes(static_cast<uint16_t>(fd[0].bias + fs[0].bias),
                     static_cast<uint16_t>(fd[1].bias + fs[1].bias),
                     static_cast<uint16_t>(fd[2].bias + fs[2].bias));
    }
#else
    (void)computed;
#endif
    for (int32_t y = sy0; y <= sy1; ++y, s_row += src.width, d_row += out.width) {
        const uint32_t* s = s_row;
        uint32_t* d = d_row;
        uint32_t* end = d + run;
#if defined(__SSE2__)
        if (computed) {
            const int32_t done = crossfade_run_sse2(d, s, run, k);
            d += done;
            s += done;
        }
#endif
        while (d != end) {
            // Each pair of terms sums to at most 255 per channel, so nothing carries across.
            const uint32_t dv = *d, sv = *s++;
            *d++ = (uint32_t{dst_gb[dv & 0xFFFF]} + src_gb[sv & 0xFFFF]) |
                   (dst_red[(dv >> 16) & 255] + src_red[(sv >> 16) & 255]);
        }
    }
}

ColourMixer::ColourMixer(const ColourMixer& other)
    : factor_r(other.factor_r), factor_g(other.factor_g), factor_b(other.factor_b) {
    // Without memory for the tables the copy cannot crossfade until a set_factors makes them.
    if (other.tables) tables.reset(new (std::nothrow) MixerTables(*other.tables));
}

void ColourMixer::set_factors(double r, double g, double b) {
    const bool special = (r == 0 && g == 0 && b == 0) || (r == 1.0 && g == 1.0 && b == 1.0) ||
                         (r == 0.5 && g == 0.5 && b == 0.5);
    if (special) {
        factor_r = r;
        factor_g = g;
        factor_b = b;
        return;
    }
    if (!tables) {
        // Zeroed, counts fixed by the type; a mixer that gets no memory keeps its old factors.
        tables.reset(new (std::nothrow) MixerTables());
        if (!tables) return;
        tables->build(0, 0, 0);
    } else if (factor_r == r && factor_g == g && factor_b == b) {
        return;
    }
    tables->build(r, g, b);
    factor_r = r;
    factor_g = g;
    factor_b = b;
}

ColourMixer::Blend ColourMixer::blend() const {
    if (factor_r == 0 && factor_g == 0 && factor_b == 0) return Blend::none;
    if (factor_r == 1.0 && factor_g == 1.0 && factor_b == 1.0) return Blend::copy;
    if (factor_r == 0.5 && factor_g == 0.5 && factor_b == 0.5) return Blend::average;
    return tables ? Blend::tables : Blend::none;
}

void ColourMixer::apply_region(Picture& out, const Picture& src, int32_t x0, int32_t y0, int32_t x1,
                               int32_t y1) const {
    switch (blend()) {
        case Blend::none:
            break;
        case Blend::copy:
            out.copy_rect(x0, y0, src, x0, y0, x1, y1);
            break;
        case Blend::average:
            out.average_rect(x0, y0, src, x0, y0, x1, y1);
            break;
        case Blend::tables:
            tables->crossfade_rect(out, x0, y0, src, x0, y0, x1, y1);
            break;
    }
}

void ColourMixer::apply_blit(Picture& dst, int32_t dx, int32_t dy, const Picture& src, int32_t sx0,
                             int32_t sy0, int32_t sx1, int32_t sy1) const {
    switch (blend()) {
        case Blend::none:
            break;
        case Blend::copy:
            dst.copy_rect_clipped(dx, dy, src, sx0, sy0, sx1, sy1);
            break;
        case Blend::average:
            dst.average_rect_clipped(dx, dy, src, sx0, sy0, sx1, sy1);
            break;
        case Blend::tables:
            if (clip_blit(dst.width, dst.height, dx, dy, src.width, src.height, sx0, sy0, sx1, sy1))
                tables->crossfade_rect(dst, dx, dy, src, sx0, sy0, sx1, sy1);
            break;
    }
}
