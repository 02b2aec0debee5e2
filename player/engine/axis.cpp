#include "player/engine/axis.h"

#include <algorithm>
#include <cmath>

#include "player/picture/cpu_features.h"
#include "player/picture/picture.h"
#include "player/picture/quick_random.h"

namespace {

// trunc(v) reduced into [0, period) by a true modulo. The quotient comes from a multiplication by
// the reciprocal, which is exact up to one step either way; anything else (a stale reciprocal)
// falls back to the integer remainder, so the result is always exact.
int32_t wrap_position(double v, int32_t period, double reciprocal) {
    if (period < 1) return 0;
    // Brings values too large for the int64 conversion into range first; NaN fails the comparison
    // as well and, like an infinity, becomes 0.
    if (!(v > -4.0e15 && v < 4.0e15)) v = std::isfinite(v) ? std::fmod(std::trunc(v), period) : 0;
    auto t = static_cast<int64_t>(v);  // truncates toward zero
    // For v = -3.7 and period 10, t is -3, the quotient truncates to 0 and m is -3, which the
    // correction below turns into 7.
    int64_t m = t - static_cast<int64_t>(static_cast<double>(t) * reciprocal) * period;
    if (m < 0) {
        m += period;
    } else if (m >= period) {
        m -= period;
    }
    if (m < 0 || m >= period) {
        m = t % period;
        if (m < 0) m += period;
    }
    return static_cast<int32_t>(m);
}

}  // namespace

void Axis::set_range(int32_t min, int32_t max, uint8_t keep_low_flag, uint8_t keep_high_flag,
                     uint8_t whole_flag) {
    clip_min = min;
    clip_max = max;
    keep_low = keep_low_flag;
    keep_high = keep_high_flag;
    whole = whole_flag;
}

void Axis::set_tile_size(double size) {
    // The unrounded size is kept so that scale multiplies it rather than the rounded tile.
    tile_size = size;
    tile = nearest_int(size);
    if (tile < 1) tile = 1;
}

void Axis::fit(int32_t lo, int32_t hi) {
    if (clip_min < lo) clip_min = lo;
    if (clip_max > hi) clip_max = hi;
    if (whole) {
        // With these flags refresh puts start at clip_min, where the single tile begins.
        keep_low = 1;
        keep_high = 0;
        tile_size = static_cast<double>(clip_max) - clip_min + 1;
        tile = nearest_int(tile_size);
        if (tile < 1) tile = 1;
    }
}

void Axis::refresh() {
    // Without keep_low a tile may begin so far down that only its last pixel touches clip_min. For
    // the range 0…99 and tile 10, no flags give start -9 and period 109; both flags give start 0
    // and period 91. A tile too long for both flags makes period less than 1, and every tile then
    // sits at start.
    start = keep_low ? clip_min : clip_min - tile + 1;
    period = keep_high ? (clip_max - tile + 1) - start + 1 : clip_max - start + 1;
    period_reciprocal = period >= 1 ? 1.0 / period : 0.0;
}

void Axis::scale(double s) {
    start = nearest_int(start * s);
    period = nearest_int(period * s);
    clip_min = nearest_int(clip_min * s);
    clip_max = nearest_int(clip_max * s);
    phase *= s;
    speed *= s;
    tile_size *= s;
    tile = nearest_int(tile_size);
    if (tile < 1) tile = 1;
    // The upper end is rebuilt from the scaled length, not rounded on its own. Equal ends stay
    // equal, so tile_shift still makes no draw for them.
    if (shift_max != shift_min) {
        int32_t length = shift_max - shift_min;
        shift_min = nearest_int(shift_min * s);
        shift_max = shift_min + scale_keeping_sign(length, s);
    } else if (shift_min != 0) {
        shift_min = scale_keeping_sign(shift_min, s);
        shift_max = shift_min;
    }
}

void Axis::reset_tiles() {
    offsets.assign(1, 0.0f);
    shifts.assign(1, 0);
    shift_reach = 0;
}

bool Axis::grow_offsets(int32_t count) {
    if (count <= static_cast<int32_t>(offsets.size())) return false;
    // Overwrites the existing entries too, so after true every tile needs a new draw, not just the
    // added ones.
    offsets.assign(static_cast<size_t>(count), 0.0f);
    return true;
}

bool Axis::grow_shifts(int32_t count) {
    if (count <= static_cast<int32_t>(shifts.size())) return false;
    shifts.assign(static_cast<size_t>(count), 0);
    shift_reach = 0;
    return true;
}

void Axis::tile_range(int32_t i, bool regenerate, int32_t& lo, int32_t& hi) {
    if (whole) {
        lo = clip_min;
        hi = clip_max;
        return;
    }
    if (regenerate) offsets[i] = static_cast<float>(quick_next32(offset_state) / 65536.0);
    lo = start + wrap_position(static_cast<double>(offsets[i]) + phase, period, period_reciprocal);
    hi = lo + tile - 1;
    if (lo < clip_min) lo = clip_min;
    if (hi > clip_max) hi = clip_max;
}

int32_t Axis::tile_shift(int32_t i, bool regenerate) {
    if (regenerate) {
        int32_t span = shift_max - shift_min + 1;
        int32_t d = shift_min;
        if (span > 1)
            d = static_cast<int32_t>(quick_next16(shift_state) % static_cast<uint32_t>(span)) +
                shift_min;
        shifts[i] = static_cast<int16_t>(d);
        shift_reach = std::max(shift_reach, d < 0 ? -d : d);
    }
    return shifts[i];
}

bool Axis::shift_range(int32_t d, int32_t& lo, int32_t& hi, int32_t& lo2, int32_t& hi2) const {
    lo2 = lo + d;
    hi2 = hi + d;
    // Only the end that d moves outward is checked, which relies on lo…hi already lying inside the
    // clip range. With clip_max 99, shifting 90…99 by 4 leaves 90…95 and 94…99.
    if (d > 0) {
        if (lo2 > clip_max) return false;
        if (hi2 > clip_max) {
            hi -= hi2 - clip_max;
            hi2 = clip_max;
        }
    } else if (d < 0) {
        if (hi2 < clip_min) return false;
        if (lo2 < clip_min) {
            lo += clip_min - lo2;
            lo2 = clip_min;
        }
    }
    return true;
}

void Axis::regenerate_offsets(int32_t count) {
    if (whole) return;  // a whole axis places its tile without drawing
    for (int32_t i = 0; i < count; ++i)
        offsets[i] = static_cast<float>(quick_next32(offset_state) / 65536.0);
}

void Axis::regenerate_shifts(int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        tile_shift(i, true);
}

TileWalk Axis::walk() const {
    TileWalk w{};
    w.axis = this;
    // Points into the vector's own storage, so growing or resetting the offsets invalidates the
    // walk.
    w.offsets = offsets.data();
    w.phase = phase;
    w.start = start;
    w.tile = tile;
    w.clip_min = clip_min;
    w.clip_max = clip_max;
    w.whole = whole != 0;
    // Far beyond any real phase the conversions below could overflow; the exact path takes it.
    w.fast = period >= 1 && period < (1 << 30) && phase > -1.0e15 && phase < 1.0e15;
    if (w.fast) {
        w.period = static_cast<uint32_t>(period);
        w.phase_trunc = static_cast<int64_t>(phase);
        int64_t b = w.phase_trunc % period;
        if (b < 0) b += period;
        w.base = static_cast<uint32_t>(b);
        // For period 1 the sum wraps to 0, which still gives the right remainder, 0.
        w.magic = UINT64_MAX / w.period + 1;
    }
    // Every value of ranges then stays well inside 32 bits: |trunc(phase)| and the period below
    // 2^29, the offsets below 2^16.
    w.batched = w.fast && period < (1 << 29) && phase > -536870912.0 && phase < 536870912.0;
    if (w.batched) {
        w.phase_trunc32 = static_cast<int32_t>(w.phase_trunc);
        w.base32 = static_cast<int32_t>(w.base);
        w.reciprocal = 1.0 / period;
    }
    return w;
}

namespace {

// TileWalk::ranges, built twice below with the same arithmetic. A batch whose offsets all lie
// in 0…65535 is placed in one loop: the true modulo by the period through the reciprocal; the
// quotient is off by at most one either way, which one correction each way puts right.
[[gnu::always_inline]] inline void place_tiles(const TileWalk& w, int32_t first, int32_t count,
                                               int32_t* lo, int32_t* hi) {
    if (w.whole) {
        for (int32_t j = 0; j < count; ++j) {
            lo[j] = w.clip_min;
            hi[j] = w.clip_max;
        }
        return;
    }
    const float* off = w.offsets + first;
    bool usable = w.batched;
    if (usable) {
        int32_t bad = 0;
        for (int32_t j = 0; j < count; ++j)
            bad |= !((off[j] >= 0.0f) & (off[j] < 65536.0f));
        usable = bad == 0;
    }
    if (!usable) {
        for (int32_t j = 0; j < count; ++j)
            w.range(first + j, lo[j], hi[j]);
        return;
    }
    const int32_t p = static_cast<int32_t>(w.period);
    const int32_t shift = w.base32 - w.phase_trunc32;
    const double phase = w.phase, reciprocal = w.reciprocal;
    const int32_t start = w.start, tile = w.tile, clip_min = w.clip_min, clip_max = w.clip_max;
    for (int32_t j = 0; j < count; ++j) {
        const double v = static_cast<double>(off[j]) + phase;
        const int32_t u = static_cast<int32_t>(v) + shift;
        const auto q = static_cast<int32_t>(static_cast<double>(u) * reciprocal);
        int32_t m = u - q * p;
        m += m < 0 ? p : 0;
        m -= m >= p ? p : 0;
        const int32_t l = start + m;
        const int32_t h = l + tile - 1;
        lo[j] = l < clip_min ? clip_min : l;
        hi[j] = h > clip_max ? clip_max : h;
    }
}

void place_tiles_plain(const TileWalk& w, int32_t first, int32_t count, int32_t* lo, int32_t* hi) {
    place_tiles(w, first, count, lo, hi);
}

// Where the processor has AVX2 the loops run on four placements a step instead of two.
[[gnu::target("avx2")]] void place_tiles_avx2(const TileWalk& w, int32_t first, int32_t count,
                                              int32_t* lo, int32_t* hi) {
    place_tiles(w, first, count, lo, hi);
}

// And on eight where it has AVX-512: style 19 at 800 × 600 took 0.93 times the time with it.
[[gnu::target("avx512f,avx512dq,avx512vl")]] void place_tiles_avx512(const TileWalk& w,
                                                                     int32_t first, int32_t count,
                                                                     int32_t* lo, int32_t* hi) {
    place_tiles(w, first, count, lo, hi);
}

}  // namespace

void TileWalk::ranges(int32_t first, int32_t count, int32_t* lo, int32_t* hi) const {
    if (cpu_has_avx512bw()) {
        place_tiles_avx512(*this, first, count, lo, hi);
    } else if (cpu_has_avx2()) {
        place_tiles_avx2(*this, first, count, lo, hi);
    } else {
        place_tiles_plain(*this, first, count, lo, hi);
    }
}

int32_t TileWalk::slow_position(const Axis& axis, int32_t i) {
    return wrap_position(static_cast<double>(axis.offsets[i]) + axis.phase, axis.period,
                         axis.period_reciprocal);
}
