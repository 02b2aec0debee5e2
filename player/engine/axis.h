#pragma once

#include <cstdint>
#include <vector>

struct TileWalk;

// Tile geometry and motion of a layer along one direction. Tiles of length `tile` start at
// positions start … start + period − 1, each at its own random offset plus the common phase,
// and are clipped to [clip_min, clip_max].
struct Axis {
    std::vector<float> offsets{0.0f};  // per tile, in [0, 65536)
    std::vector<int16_t> shifts{0};    // per tile
    uint32_t offset_state = 0;         // QuickRandom state of the offsets
    uint32_t shift_state = 0;          // QuickRandom state of the shifts
    int32_t start = 0;                 // lowest tile start (derived by refresh)
    int32_t period = 0;                // number of tile start positions (derived by refresh)
    int32_t clip_min = 0;              // pixels a tile may touch, inclusive
    int32_t clip_max = 0;
    uint8_t keep_low = 0;    // tiles may not start below clip_min
    uint8_t keep_high = 0;   // tiles may not end above clip_max
    double phase = 0.0;      // accumulated motion, pixels
    uint8_t whole = 0;       // the single tile spans [clip_min, clip_max]
    int32_t tile = 1;        // tile length in pixels, at least 1
    double tile_size = 0.0;  // tile length as set
    double speed = 0.0;      // pixels per second
    int32_t shift_min = 0;
    int32_t shift_max = 0;
    // No shift the array holds lies farther from 0: kept by the calls that write shifts, from
    // the shifts themselves rather than the range they were drawn from (a scene copied at
    // another zoom keeps its shifts and scales the range).
    int32_t shift_reach = 0;
    double period_reciprocal = 0.0;  // 1 / period, kept by refresh for the tile placement

    void set_range(int32_t min, int32_t max, uint8_t keep_low_flag, uint8_t keep_high_flag,
                   uint8_t whole_flag);
    void set_tile_size(double size);
    // Narrows the clip range to [lo, hi]; a whole axis takes the narrowed range as its tile.
    void fit(int32_t lo, int32_t hi);
    // Works out start and period; tile_range needs a refresh whenever the range or tile changed.
    void refresh();
    void advance(double seconds, double camera_d) { phase = seconds * speed + phase - camera_d; }
    // Used when a scene is copied at another zoom.
    void scale(double s);
    void reset_tiles();

    // Grows both per-tile arrays to `count` zeros when they are shorter; returns true when it did.
    bool grow_offsets(int32_t count);
    bool grow_shifts(int32_t count);

    // Pixel range [lo, hi] of tile i; empty (hi < lo) when the tile lies outside the clip range.
    void tile_range(int32_t i, bool regenerate, int32_t& lo, int32_t& hi);
    int32_t tile_shift(int32_t i, bool regenerate);
    // Shifts [lo, hi] by d into [lo2, hi2], shrinking both ranges alike where the shifted one
    // would leave the clip range; false when nothing of the shifted range is left.
    bool shift_range(int32_t d, int32_t& lo, int32_t& hi, int32_t& lo2, int32_t& hi2) const;
    // The rule of shift_range on a clip range of its own, for the tile loops, for a range [lo,
    // hi] that lies inside [clip_min, clip_max] or is empty, as tile ranges are: then only the
    // end the shift moves can leave the clip range, so neither the sign of d (the shifts of a
    // layer are random) nor the outcome needs a branch. The same result as shift_range when it
    // succeeds; an empty range stays empty.
    static bool shift_within(int32_t d, int32_t clip_min, int32_t clip_max, int32_t& lo,
                             int32_t& hi, int32_t& lo2, int32_t& hi2) {
        lo2 = lo + d;
        hi2 = hi + d;
        const bool fails = (lo2 > clip_max) | (hi2 < clip_min);
        const int32_t over = hi2 > clip_max ? hi2 - clip_max : 0;
        const int32_t under = lo2 < clip_min ? clip_min - lo2 : 0;
        hi -= over;
        hi2 -= over;
        lo += under;
        lo2 += under;
        return !fails;
    }

    // Draws fresh offsets (or shifts) for tiles 0…count−1, in tile order: the same values and
    // the same generator steps as tile_range (tile_shift) regenerating tile by tile.
    void regenerate_offsets(int32_t count);
    void regenerate_shifts(int32_t count);
    // The placement of this frame's tiles, for the layers' tile loops; valid until the axis
    // changes (refresh first).
    TileWalk walk() const;
};

// Where the tiles of one axis lie in the current frame: the ranges tile_range gives without
// regenerating, with the per-frame part worked out once. The true modulo by the period is done
// on the small distance of each tile from the phase, by multiplication.
struct TileWalk {
    const Axis* axis;
    const float* offsets;
    double phase;
    int64_t phase_trunc;  // trunc(phase)
    uint64_t magic;       // 2^64 / period, rounded up, for the modulo
    uint32_t base;        // trunc(phase) reduced modulo period
    uint32_t period;
    int32_t start;
    int32_t tile;
    int32_t clip_min;
    int32_t clip_max;
    bool whole;
    bool fast;     // phase and period small enough for the multiplication
    bool batched;  // ... and small enough for the 32-bit arithmetic of ranges
    int32_t phase_trunc32;
    int32_t base32;
    double reciprocal;  // 1 / period

    // The ranges of tiles first … first + count − 1 into lo[] and hi[], as range gives them,
    // in one loop over the batch that the compiler can run on vectors.
    void ranges(int32_t first, int32_t count, int32_t* lo, int32_t* hi) const;

    void range(int32_t i, int32_t& lo, int32_t& hi) const {
        if (whole) {
            lo = clip_min;
            hi = clip_max;
            return;
        }
        const float offset = offsets[i];
        int32_t m;
        if (fast && offset >= 0.0f && offset < 65536.0f) {
            // A tile lies at most 65537 positions above trunc(phase).
            const double v = static_cast<double>(offset) + phase;
            const auto k = static_cast<uint64_t>(static_cast<int64_t>(v) - phase_trunc);
            const auto u = static_cast<uint32_t>(base + k);
            const uint64_t low = magic * u;
            m = static_cast<int32_t>((static_cast<unsigned __int128>(low) * period) >> 64);
            if (k > 65537) m = slow_position(*axis, i);
        } else {
            m = slow_position(*axis, i);
        }
        lo = start + m;
        hi = lo + tile - 1;
        if (lo < clip_min) lo = clip_min;
        if (hi > clip_max) hi = clip_max;
    }

    // The axis's own placement of tile i, for what the multiplication does not cover.
    static int32_t slow_position(const Axis& axis, int32_t i);
};
