#include "player/engine/colour_mixer.h"

#include <algorithm>
#include <cassert>
#include <new>

#include "player/picture/cpu_features.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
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

int32_t fixed_term(const MixerTables::FixedTerm& t, int32_t i) {
    const uint32_t product = static_cast<uint32_t>(i + t.offset) * t.mul;
    const uint16_t sum = static_cast<uint16_t>((product >> 16) + t.bias + (t.whole ? i : 0));
    return limit(static_cast<int16_t>(sum));
}

// The inverse of an odd number modulo 2^16, by Newton steps (each doubles the correct bits).
uint32_t odd_inverse(uint32_t u) {
    uint32_t x = u;
    for (int k = 0; k < 4; ++k)
        x *= 2 - u * x;
    return x & 0xFFFF;
}

// Looks for a fixed-point form of a limited table (values 0…255) and proves it on all 256
// entries. Before the limit the term is (whole ? i : 0) + ⌊(i·mul + c) / 2^16⌋ with
// c = offset·mul mod 2^16 + 2^16·(bias + ⌊offset·mul / 2^16⌋): for a candidate mul near
// (w − whole)·2^16 each entry bounds c (from both sides, or from one where the limit holds it at
// 0 or 255), and an offset and bias are found for a c in the common range.
bool find_fixed_term(const int32_t* entry, double w, MixerTables::FixedTerm& out) {
    if (!(w > -1.0 && w < 2.0)) return false;  // also refuses NaN
    for (int whole = 0; whole <= 1; ++whole) {
        // Six candidates around the weight, moved inside 0…65535 (a weight below 0 tries 0…5).
        const int64_t near = static_cast<int64_t>((w - whole) * 65536.0);
        const int64_t first = std::clamp<int64_t>(near - 2, 0, 65535 - 5);
        for (int64_t m = first; m <= first + 5; ++m) {
            int64_t lo = -(int64_t{1} << 24), hi = int64_t{1} << 24;
            for (int i = 0; i < WeightTables::count; ++i) {
                const int64_t base = (entry[i] - whole * i) * int64_t{65536} - i * m;
                if (entry[i] < 255) hi = std::min(hi, base + 65535);
                if (entry[i] > 0) lo = std::max(lo, base);
            }
            if (lo > hi) continue;
            // offset·m mod 2^16 takes the multiples of 2^t (t the trailing zero bits of m).
            const int t = m == 0 ? 16 : __builtin_ctz(static_cast<uint32_t>(m));
            const int64_t step = int64_t{1} << t;
            int64_t c = lo >= 0 ? (lo + step - 1) / step * step : -((-lo) / step * step);
            for (int tries = 0; tries < 8 && c <= hi; ++tries, c += step) {
                const uint32_t r = static_cast<uint32_t>(c & 0xFFFF);
                const int64_t q = (c - r) / 65536;
                uint32_t offset = 0;
                if (m != 0) {
                    const uint32_t mask = (uint32_t{1} << (16 - t)) - 1;
                    const uint32_t u = static_cast<uint32_t>(m) >> t;
                    offset = ((r >> t) * odd_inverse(u)) & mask;
                }
                if (offset > 65535 - 255) continue;  // i + offset must stay within 16 bits
                MixerTables::FixedTerm term;
                term.offset = static_cast<uint16_t>(offset);
                term.mul = static_cast<uint16_t>(m);
                term.bias =
                    static_cast<uint16_t>(q - static_cast<int64_t>((uint64_t{offset} * m) >> 16));
                term.whole = whole != 0;
                bool exact = true;
                for (int i = 0; i < WeightTables::count && exact; ++i)
                    exact = fixed_term(term, i) == entry[i];
                if (exact) {
                    out = term;
                    return true;
                }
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
// The fixed-point term of eight 16-bit lanes (blue, green, red, top of two pixels); k holds
// offset, mul, bias and the mask of whole lanes.
inline __m128i fixed_terms(__m128i v, const __m128i* k) {
    const __m128i part = _mm_mulhi_epu16(_mm_add_epi16(v, k[0]), k[1]);
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(part, k[2]), _mm_and_si128(v, k[3]));
    return _mm_min_epi16(_mm_max_epi16(sum, _mm_setzero_si128()), _mm_set1_epi16(255));
}

// Four pixels at a time with the fixed-point terms: bytes widen to 16-bit lanes, each term is
// computed and limited, and the sums narrow back. The top lane's multiplier, bias and mask are 0,
// so the top byte comes out 0 as from the tables. Without the source (tables whose source terms
// are all 0) only the destination's terms are worked out, and s is not read. Returns the pixels
// done.
template <bool WithSource>
int32_t crossfade_run_sse2(uint32_t* d, const uint32_t* s, int32_t run, const __m128i* k) {
    const __m128i zero = _mm_setzero_si128();
    int32_t x = 0;
    for (; x + 4 <= run; x += 4) {
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
        __m128i lo = fixed_terms(_mm_unpacklo_epi8(dv, zero), k);
        __m128i hi = fixed_terms(_mm_unpackhi_epi8(dv, zero), k);
        if constexpr (WithSource) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            lo = _mm_add_epi16(lo, fixed_terms(_mm_unpacklo_epi8(sv, zero), k + 4));
            hi = _mm_add_epi16(hi, fixed_terms(_mm_unpackhi_epi8(sv, zero), k + 4));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
    }
    return x;
}

// Lanes blue, green, red, top for two pixels of one side's terms: offset, mul, bias, whole mask.
void fixed_lanes(const MixerTables::FixedTerm* f, __m128i* k) {
    auto lanes = [f](auto field) {
        const auto b = static_cast<int16_t>(field(f[0]));
        const auto g = static_cast<int16_t>(field(f[1]));
        const auto r = static_cast<int16_t>(field(f[2]));
        return _mm_setr_epi16(b, g, r, 0, b, g, r, 0);
    };
    k[0] = lanes([](const MixerTables::FixedTerm& t) { return t.offset; });
    k[1] = lanes([](const MixerTables::FixedTerm& t) { return t.mul; });
    k[2] = lanes([](const MixerTables::FixedTerm& t) { return t.bias; });
    k[3] = lanes([](const MixerTables::FixedTerm& t) { return t.whole ? 0xFFFF : 0; });
}
#endif

#if defined(__x86_64__)
// The same, eight pixels at a time where the processor has AVX2. Its byte unpacking and packing
// work within each 16-byte half, so each half is the four-pixel step above, in place.
[[gnu::target("avx2")]] inline __m256i fixed_terms_avx2(__m256i v, const __m256i* k) {
    const __m256i part = _mm256_mulhi_epu16(_mm256_add_epi16(v, k[0]), k[1]);
    const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(part, k[2]), _mm256_and_si256(v, k[3]));
    return _mm256_min_epi16(_mm256_max_epi16(sum, _mm256_setzero_si256()), _mm256_set1_epi16(255));
}

template <bool WithSource>
[[gnu::target("avx2")]] int32_t crossfade_run_avx2(uint32_t* d, const uint32_t* s, int32_t run,
                                                   const __m128i* k4) {
    __m256i k[8];
    for (int i = 0; i < 8; ++i)
        k[i] = _mm256_broadcastsi128_si256(k4[i]);
    const __m256i zero = _mm256_setzero_si256();
    int32_t x = 0;
    for (; x + 8 <= run; x += 8) {
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
        __m256i lo = fixed_terms_avx2(_mm256_unpacklo_epi8(dv, zero), k);
        __m256i hi = fixed_terms_avx2(_mm256_unpackhi_epi8(dv, zero), k);
        if constexpr (WithSource) {
            const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
            lo = _mm256_add_epi16(lo, fixed_terms_avx2(_mm256_unpacklo_epi8(sv, zero), k + 4));
            hi = _mm256_add_epi16(hi, fixed_terms_avx2(_mm256_unpackhi_epi8(sv, zero), k + 4));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_packus_epi16(lo, hi));
    }
    return x;
}

// The same sixteen pixels at a time where the processor has AVX-512 with byte and word lanes:
// the fade of style 19 at 1600 × 1200 took half the time of the AVX2 one.
[[gnu::target("avx512bw")]] inline __m512i fixed_terms_avx512(__m512i v, const __m512i* k) {
    const __m512i part = _mm512_mulhi_epu16(_mm512_add_epi16(v, k[0]), k[1]);
    const __m512i sum = _mm512_add_epi16(_mm512_add_epi16(part, k[2]), _mm512_and_si512(v, k[3]));
    return _mm512_min_epi16(_mm512_max_epi16(sum, _mm512_setzero_si512()), _mm512_set1_epi16(255));
}

template <bool WithSource>
[[gnu::target("avx512bw")]] int32_t crossfade_run_avx512(uint32_t* d, const uint32_t* s,
                                                         int32_t run, const __m128i* k4) {
    __m512i k[8];
    for (int i = 0; i < 8; ++i)
        k[i] = _mm512_maskz_broadcast_i32x4(0xFFFF, k4[i]);  // the unmasked form warns in GCC 12
    const __m512i zero = _mm512_setzero_si512();
    int32_t x = 0;
    for (; x + 16 <= run; x += 16) {
        const __m512i dv = _mm512_loadu_si512(d + x);
        __m512i lo = fixed_terms_avx512(_mm512_unpacklo_epi8(dv, zero), k);
        __m512i hi = fixed_terms_avx512(_mm512_unpackhi_epi8(dv, zero), k);
        if constexpr (WithSource) {
            const __m512i sv = _mm512_loadu_si512(s + x);
            lo = _mm512_add_epi16(lo, fixed_terms_avx512(_mm512_unpacklo_epi8(sv, zero), k + 4));
            hi = _mm512_add_epi16(hi, fixed_terms_avx512(_mm512_unpackhi_epi8(sv, zero), k + 4));
        }
        _mm512_storeu_si512(d + x, _mm512_packus_epi16(lo, hi));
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
    source_unused = true;
    for (int i = 0; i < count && source_unused; ++i)
        source_unused = limit(src_r[i]) == 0 && limit(src_g[i]) == 0 && limit(src_b[i]) == 0;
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
    if (source_unused) {
        crossfade<false>(out, dx, dy, src, sx0, sy0, sx1, sy1, fixed_point);
    } else {
        crossfade<true>(out, dx, dy, src, sx0, sy0, sx1, sy1, fixed_point);
    }
}

void MixerTables::crossfade_rect_by_tables(Picture& out, int32_t dx, int32_t dy, const Picture& src,
                                           int32_t sx0, int32_t sy0, int32_t sx1,
                                           int32_t sy1) const {
    crossfade<true>(out, dx, dy, src, sx0, sy0, sx1, sy1, false);
}

template <bool WithSource>
void MixerTables::crossfade(Picture& out, int32_t dx, int32_t dy, const Picture& src, int32_t sx0,
                            int32_t sy0, int32_t sx1, int32_t sy1, bool computed) const {
    if (sx1 < sx0 || sy1 < sy0) return;
    assert(sx0 >= 0 && sy0 >= 0 && sx1 < src.width && sy1 < src.height);
    assert(dx >= 0 && dy >= 0 && dx + sx1 - sx0 < out.width && dy + sy1 - sy0 < out.height);
    const int32_t run = sx1 - sx0 + 1;
    const uint32_t* s_row = src.row(sy0) + sx0;
    uint32_t* d_row = out.row(dy) + dx;
#if defined(__SSE2__)
    // Lanes blue, green, red, top for two pixels: destination offset, mul, bias, whole mask,
    // then the same for the source.
    __m128i k[8];
    if (computed) {
        fixed_lanes(fixed_dst, k);
        fixed_lanes(fixed_src, k + 4);
    }
#else
    (void)computed;
#endif
#if defined(__x86_64__)
    const bool wide = computed && cpu_has_avx2();  // asked once, not a row
    const bool widest = wide && cpu_has_avx512bw();
#endif
    for (int32_t y = sy0; y <= sy1; ++y, s_row += src.width, d_row += out.width) {
        const uint32_t* s = s_row;
        uint32_t* d = d_row;
        uint32_t* end = d + run;
#if defined(__SSE2__)
        if (computed) {
            int32_t done = 0;
#if defined(__x86_64__)
            if (widest) done = crossfade_run_avx512<WithSource>(d, s, run, k);
            if (wide) done += crossfade_run_avx2<WithSource>(d + done, s + done, run - done, k);
#endif
            done += crossfade_run_sse2<WithSource>(d + done, s + done, run - done, k);
            d += done;
            s += done;
        }
#endif
        while (d != end) {
            // Each pair of terms sums to at most 255 per channel, so nothing carries across.
            const uint32_t dv = *d;
            if constexpr (WithSource) {
                const uint32_t sv = *s++;
                *d++ = (uint32_t{dst_gb[dv & 0xFFFF]} + src_gb[sv & 0xFFFF]) |
                       (dst_red[(dv >> 16) & 255] + src_red[(sv >> 16) & 255]);
            } else {
                *d++ = uint32_t{dst_gb[dv & 0xFFFF]} | dst_red[(dv >> 16) & 255];
            }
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
