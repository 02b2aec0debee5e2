/*
 * Turns short parameter lists into components, areas and complete effect layers for the recipes.
 * Each shared layer makes a component, passes its ownership to add_effect_layer together with an
 * area and tile parameters, and uses no mixer. Sizes w and h become inclusive corners w - 1 and h
 * - 1. The caller's layer_count goes along by reference, so layers must be added in the order they
 * are to run.
 */
#include "player/engine/styles/style_layers.h"

#include <new>

// A component that cannot be made is handed to its builder as none: the layer then keeps an empty
// slot, draws no tiles and still crossfades, and the recipe goes on.
std::unique_ptr<Component> move_tiles(int32_t from_output, int32_t swap, int32_t mode) {
    return std::unique_ptr<Component>(
        new (std::nothrow) MoveComponent(from_output, swap, mode, 1, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0));
}

// One offset and one slope are repeated for the three channels, so none is treated apart from the
// others.
std::unique_ptr<Component> colour_map(int32_t from_output, double offset, double slope,
                                      uint8_t shifted) {
    return std::unique_ptr<Component>(new (std::nothrow) ColourMapComponent(
        from_output, offset, offset, offset, slope, slope, slope, shifted));
}

std::unique_ptr<Component> bit_op(int32_t from_output, int32_t op, int32_t g) {
    return std::unique_ptr<Component>(new (std::nothrow)
                                          BitOpComponent(from_output, op, g, g, g, 0, 0, 0, 0));
}

LayerArea area(int32_t x0, int32_t y0, int32_t x1, int32_t y1, unsigned flags) {
    LayerArea a{x0, y0, x1, y1};
    // Each flag sets both sides of its axis: keep_all_edges is 3, so all four keep fields become 1
    // while the whole fields stay 0.
    a.keep_low_x = a.keep_high_x = (flags & keep_x_edges) ? 1 : 0;
    a.keep_low_y = a.keep_high_y = (flags & keep_y_edges) ? 1 : 0;
    a.whole_x = (flags & whole_width) ? 1 : 0;
    a.whole_y = (flags & whole_height) ? 1 : 0;
    return a;
}

// Equal vertical limits of 1 leave no vertical spread; only the sideways shift varies, from -2 to
// 2.
void add_shimmer_layer(int& layer_count, Scene& scene, int32_t w, int32_t h) {
    add_effect_layer(layer_count, scene, move_tiles(1, 1, 1), area(0, 0, w - 1, h - 1),
                     LayerParams{.density = 0.5,
                                 .tile_width = 2,
                                 .speed_x = 1.4,
                                 .speed_y = -0.8,
                                 .shift_min_x = -2,
                                 .shift_max_x = 2,
                                 .shift_min_y = 1,
                                 .shift_max_y = 1},
                     no_mix);
}

// The factor b scales both speeds: 0.5 gives 2.05 and 4.85. The caller keeps top below h, or the
// area is upside down.
void add_ripple_band(int& layer_count, Scene& scene, int32_t w, int32_t h, int32_t top, double b) {
    add_effect_layer(layer_count, scene, move_tiles(1, 0, 0), area(0, top, w - 1, h - 1),
                     LayerParams{.density = 1,
                                 .tile_width = 40,
                                 .tile_height = 5,
                                 .speed_x = 4.1 * b,
                                 .speed_y = 9.7 * b,
                                 .shift_min_x = -2,
                                 .shift_max_x = 2,
                                 .shift_min_y = -2,
                                 .shift_max_y = 2},
                     no_mix);
}

// Only the sideways speed follows b, so -1.0 turns 5.1 into -5.1 while the vertical speed stays
// -19.3.
void add_smear_layer(int& layer_count, Scene& scene, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     double b) {
    add_effect_layer(layer_count, scene, move_tiles(1, 0, 1), area(x0, y0, x1, y1, keep_all_edges),
                     LayerParams{.density = 4,
                                 .tile_width = 30,
                                 .tile_height = 30,
                                 .speed_x = 5.1 * b,
                                 .speed_y = -19.3,
                                 .shift_min_x = -4,
                                 .shift_max_x = 4,
                                 .shift_min_y = -4,
                                 .shift_max_y = 4},
                     no_mix);
}

// With o = -12 and k = 1.05, a channel of 100 maps to 93 and 240 stays 240, so darker values sink.
// Reading the output lets the effect build on earlier layers.
void add_colour_rain_layer(int& layer_count, Scene& scene, int32_t x0, int32_t y0, int32_t x1,
                           int32_t y1, double d, double o, double k) {
    add_effect_layer(layer_count, scene, colour_map(1, o, k, 0), area(x0, y0, x1, y1),
                     LayerParams{.density = d, .tile_height = 4, .speed_x = -5.1, .speed_y = 30},
                     no_mix);
}

// Without whole_area the tile lengths left at 0 would make 1-pixel tiles instead of one tile over
// the frame.
void add_posterize_layer(int& layer_count, Scene& scene, int32_t w, int32_t h, int32_t g) {
    add_effect_layer(layer_count, scene, bit_op(1, bit_and, g),
                     area(0, 0, w - 1, h - 1, whole_area), LayerParams{.density = 1}, no_mix);
}
