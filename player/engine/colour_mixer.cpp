#include "player/engine/colour_mixer.h"

#include <cassert>
#include <new>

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
}

void MixerTables::crossfade_rect(Picture& out, int32_t dx, int32_t dy, const Picture& src,
                                 int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1) const {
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
