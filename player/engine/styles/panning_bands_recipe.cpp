/*
 * Builds a scene from a panning camera layer and then bands of jittering tiles that overlap by
 * rows. One layer_count is handed on through the calls, so their order is the slot order. Variant
 * 0 adds a colour band, which puts its closing shimmer one call later.
 */
#include "player/engine/styles/style_layers.h"
#include "player/engine/styles/style_recipes.h"

void panning_bands_recipe(Scene& scene, int variant) {
    int layer_count = 0;
    const int32_t W = 800;
    int32_t H = 0;
    if (variant == 0) {
        // Follows the mouse and pans fast; the frame is replaced by the view every time.
        add_panning_layer(layer_count, scene, W, H, 0, -10, -110, 810, 1, 1.0, 10.0, grey_mix(1.0),
                          no_mix);
    } else {
        add_panning_layer(layer_count, scene, W, H, 0, -10, -110, 810, 1, 0.0, 1.0, grey_mix(0.5),
                          MixFactors{.r = -0.05, .g = -0.05, .b = -0.1});
    }
    // Both bands share this mix, so they crossfade alike within a variant.
    const MixFactors band_mix = variant == 0 ? no_mix : grey_mix(0.3);
    add_effect_layer(layer_count, scene, move_tiles(0, 1, 1), area(0, 263, 799, 599, whole_width),
                     LayerParams{.density = 1,
                                 .tile_height = 1,
                                 .speed_y = 1,
                                 .shift_min_x = -4,
                                 .shift_max_x = 4,
                                 .shift_max_y = 3},
                     band_mix);
    // Rows 263 to 348 lie in this band and the one before; here tiles are copied, not averaged.
    add_effect_layer(layer_count, scene, move_tiles(0, 1, 0), area(0, 254, 799, 348),
                     LayerParams{.density = 0.5, .speed_x = 1, .shift_min_x = -6, .shift_max_x = 6},
                     band_mix);
    // The line is -0.5 + 1.03·v, so 100 becomes 102.5 before conversion to a whole number.
    if (variant == 0) {
        add_effect_layer(
            layer_count, scene, colour_map(1, -0.5, 1.03, 0), area(0, 217, 799, 248, keep_y_edges),
            LayerParams{
                .density = 3, .tile_width = 6, .tile_height = 1, .speed_x = 4.1, .speed_y = -0.5},
            no_mix);
    }
    // Height 253 means rows 0 to 252, so the shimmer also covers the colour band's rows 217 to
    // 248.
    add_shimmer_layer(layer_count, scene, 800, 253);
}
