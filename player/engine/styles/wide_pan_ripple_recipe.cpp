/*
 * Builds a panning camera layer, two overlapping bands of copied tiles and a shimmer above them,
 * added in slot order.
 */
#include "player/engine/styles/style_layers.h"
#include "player/engine/styles/style_recipes.h"

void wide_pan_ripple_recipe(Scene& scene) {
    int layer_count = 0;
    const int32_t W = 800;
    int32_t H = 0;
    add_panning_layer(layer_count, scene, W, H, 40, -70, 0, 1600, 0, 1.0, 10.0, grey_mix(1.0),
                      grey_mix(0.7));
    // The speeds equal those of add_ripple_band at b = 0.5, but the tiles are half as wide and
    // read with from_output 0.
    add_effect_layer(layer_count, scene, move_tiles(0, 0, 0), area(0, 298, 799, 480),
                     LayerParams{.density = 2,
                                 .tile_width = 20,
                                 .tile_height = 5,
                                 .speed_x = 2.05,
                                 .speed_y = 4.85,
                                 .shift_min_x = -4,
                                 .shift_max_x = 4,
                                 .shift_max_y = 1},
                     no_mix);
    // Rows 298 to 378 belong to both bands. Equal shift limits fix the sideways shift at 1.
    add_effect_layer(
        layer_count, scene, move_tiles(0, 1, 0), area(0, 289, 799, 378),
        LayerParams{
            .density = 0.2, .speed_x = 1.1, .speed_y = 1.9, .shift_min_x = 1, .shift_max_x = 1},
        no_mix);
    // Height 288 ends the shimmer at row 287, above both bands.
    add_shimmer_layer(layer_count, scene, 800, 288);
}
