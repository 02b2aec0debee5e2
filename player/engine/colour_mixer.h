#pragma once

#include <cstdint>
#include <memory>

#include "player/picture/picture.h"

// Six 256-entry tables of channel value × weight, for weighted per-channel mixing of two
// pictures. Entry i of a table holds i × weight, converted as set_weights describes.
class WeightTables {
  public:
    static constexpr int count = 256;
    int32_t src_r[count] = {};
    int32_t src_g[count] = {};
    int32_t src_b[count] = {};
    int32_t dst_r[count] = {};
    int32_t dst_g[count] = {};
    int32_t dst_b[count] = {};

    // When all six weights lie in [0, 1] the entries are trunc(i·w + 0.0001) limited to 0…255;
    // otherwise each product is pulled 0.1 toward zero and truncated, without limits.
    void set_weights(double dst_r, double dst_g, double dst_b, double src_r, double src_g,
                     double src_b);
    // out ← (1 − f)·out + f·src per channel.
    void set_crossfade(double r, double g, double b);
    // Unclipped weighted sum, each channel limited to 0…255: the output pixel at
    // (dx + sx − sx0, dy + sy − sy0) weighs by the dst tables, the source pixel by the src tables.
    // The caller guarantees that both rectangles lie inside their pictures.
    void mix_rect(Picture& out, int32_t dx, int32_t dy, const Picture& src, int32_t sx0,
                  int32_t sy0, int32_t sx1, int32_t sy1) const;
};

// Weight tables plus packed lookup tables, so that a crossfade costs four loads, two adds and an
// or per pixel: d ← (dst_gb[d & 0xFFFF] + src_gb[s & 0xFFFF]) | (dst_red[d >> 16] +
// src_red[s >> 16]).
class MixerTables : public WeightTables {
  public:
    static constexpr int red_count = 256;
    static constexpr int gb_count = 65536;
    uint32_t dst_red[red_count] = {};  // limited red term << 16
    uint32_t src_red[red_count] = {};
    uint16_t dst_gb[gb_count] = {};  // limited green term << 8 | limited blue term
    uint16_t src_gb[gb_count] = {};

    // A limited term in 16-bit fixed point: with v = (int16_t)(((i + offset)·mul >> 16) + bias)
    // + (whole ? i : 0), term(i) = v limited to 0…255.
    struct FixedTerm {
        uint16_t offset = 0;
        uint16_t mul = 0;
        uint16_t bias = 0;
        bool whole = false;
    };
    // Set by build when the fixed-point terms reproduce all 256 entries of all six limited tables
    // (checked one by one) and no channel's two terms can sum past 255; the crossfade then
    // computes the terms instead of looking them up. Index 0 blue, 1 green, 2 red.
    bool fixed_point = false;
    FixedTerm fixed_dst[3];
    FixedTerm fixed_src[3];
    // Set by build when every limited source term is 0 (weights at or below 0 do that): the
    // crossfade is then a map of the output alone, and the source is not read.
    bool source_unused = false;

    void build(double r, double g, double b);
    // The packed crossfade over a source rectangle laid on (dx, dy); unclipped.
    void crossfade_rect(Picture& out, int32_t dx, int32_t dy, const Picture& src, int32_t sx0,
                        int32_t sy0, int32_t sx1, int32_t sy1) const;
    // The same crossfade by table lookups of both terms, whatever fixed_point and source_unused
    // say.
    void crossfade_rect_by_tables(Picture& out, int32_t dx, int32_t dy, const Picture& src,
                                  int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1) const;

  private:
    // WithSource false: the output's own terms alone, for tables whose source terms are all 0.
    template <bool WithSource>
    void crossfade(Picture& out, int32_t dx, int32_t dy, const Picture& src, int32_t sx0,
                   int32_t sy0, int32_t sx1, int32_t sy1, bool computed) const;
};

// Crossfades a source picture into an output picture: out ← (1 − f)·out + f·src with its own
// factor per channel. Factors all 0 leave the output alone, all 1 copy, all 0.5 average; any
// other factors use tables, made on first need and rebuilt only when the factors change.
class ColourMixer {
  public:
    std::unique_ptr<MixerTables> tables;
    double factor_r = 0.0;
    double factor_g = 0.0;
    double factor_b = 0.0;

    ColourMixer() = default;
    ColourMixer(const ColourMixer& other);  // deep, tables included
    ColourMixer& operator=(const ColourMixer&) = delete;

    void set_factors(double r, double g, double b);
    // Over a rectangle that lies inside both pictures, same coordinates in both.
    void apply_region(Picture& out, const Picture& src, int32_t x0, int32_t y0, int32_t x1,
                      int32_t y1) const;
    // A source rectangle onto a destination point, clipped with clip_blit.
    void apply_blit(Picture& dst, int32_t dx, int32_t dy, const Picture& src, int32_t sx0,
                    int32_t sy0, int32_t sx1, int32_t sy1) const;

  private:
    enum class Blend { none, copy, average, tables };
    Blend blend() const;
};
