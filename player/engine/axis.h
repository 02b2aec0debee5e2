#pragma once

#include <cstdint>
#include <vector>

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
};
