#pragma once

#include <cstdint>
#include <memory>

#include "player/engine/components.h"
#include "player/engine/scene_builders.h"

// The vocabulary the style recipes are written in: short component makers, area flags, and the
// layers that several recipes share. Tiles are given as LayerParams with their fields named, a
// field left out is 0; a tile length of 0 makes 1-pixel tiles on that axis.

// Move (from_output, swap, mode): mode 0 copies, 1 averages; weights are unused by both.
std::unique_ptr<Component> move_tiles(int32_t from_output, int32_t swap, int32_t mode);
// ColourMap (from_output, offset, slope, shifted): the same line offset + slope·v on every channel.
std::unique_ptr<Component> colour_map(int32_t from_output, double offset, double slope,
                                      uint8_t shifted);
// BitOp (from_output, op, g): op 1 and, 4 xor, with colour (g, g, g).
std::unique_ptr<Component> bit_op(int32_t from_output, int32_t op, int32_t g);

constexpr int32_t bit_and = 1;
constexpr int32_t bit_xor = 4;

// Flags of a layer area, or-ed together.
enum AreaFlags : unsigned {
    keep_x_edges = 1,  // keep_low_x and keep_high_x
    keep_y_edges = 2,  // keep_low_y and keep_high_y
    whole_width = 4,   // whole_x
    whole_height = 8,  // whole_y
    keep_all_edges = keep_x_edges | keep_y_edges,
    whole_area = whole_width | whole_height,
};

// The range rectangle (x0, y0)…(x1, y1) with the given flags.
LayerArea area(int32_t x0, int32_t y0, int32_t x1, int32_t y1, unsigned flags = 0);

// Shared effect layers, none with a mixer.
// Fine averaged sideways jitter of the output over (0, 0)…(w − 1, h − 1).
void add_shimmer_layer(int& layer_count, Scene& scene, int32_t w, int32_t h);
// Copied 40 × 5 tiles drifting over rows top…h − 1, their speed scaled by b.
void add_ripple_band(int& layer_count, Scene& scene, int32_t w, int32_t h, int32_t top, double b);
// Dense averaged 30 × 30 tiles kept inside (x0, y0)…(x1, y1), sideways speed scaled by b.
void add_smear_layer(int& layer_count, Scene& scene, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     double b);
// Falling 1 × 4 streaks of the colour map offset o, slope k, at density d.
void add_colour_rain_layer(int& layer_count, Scene& scene, int32_t x0, int32_t y0, int32_t x1,
                           int32_t y1, double d, double o, double k);
// One whole-frame tile that ands every channel of the output with g.
void add_posterize_layer(int& layer_count, Scene& scene, int32_t w, int32_t h, int32_t g);
