/*
 * Sets up a fixed 732 by 549 camera view and four tile layers over it. Two of them shift tiles in
 * the lower part, rows 211 to 548, one recolours a band above it, and the last shifts tiles in the
 * top part. The areas are literals matched to the view size, so a change of W means changing them
 * as well.
 */
#include "player/engine/styles/style_layers.h"
#include "player/engine/styles/style_recipes.h"

void glow_streak_recipe(Scene& scene) {
    int layer_count = 0;
    const int32_t W = 732;
    int32_t H = 0;  // becomes 549
    add_fixed_camera_layer(layer_count, scene, W, H, 0, 0, grey_mix(0.3), grey_mix(-0.05));
    add_effect_layer(layer_count, scene, move_tiles(1, 0, 0), area(0, 211, 731, 548),
                     LayerParams{.density = 0.5,
                                 .tile_width = 1,
                                 .speed_x = 3,
                                 .shift_min_x = -6,
                                 .shift_max_x = 6,
                                 .shift_min_y = -6,
                                 .shift_max_y = 6},
                     no_mix);
    // The shift_min_y left out stays 0, so vertical shifts range from 0 to 1 and never go
    // negative.
    add_effect_layer(layer_count, scene, move_tiles(1, 0, 1), area(0, 211, 731, 548),
                     LayerParams{.density = 1,
                                 .tile_width = 40,
                                 .tile_height = 1,
                                 .speed_y = 3,
                                 .shift_min_x = -1,
                                 .shift_max_x = 2,
                                 .shift_max_y = 1},
                     no_mix);
    add_effect_layer(
        layer_count, scene, colour_map(1, 1, 1, 0), area(0, 170, 731, 206, keep_y_edges),
        LayerParams{
            .density = 3, .tile_width = 30, .tile_height = 1, .speed_x = 6, .speed_y = -0.5},
        no_mix);
    // Rows 170 to 206 also belong to the colour layer before this one, so the order of the two
    // calls matters there.
    add_effect_layer(layer_count, scene, move_tiles(1, 1, 1), area(0, 0, 731, 207),
                     LayerParams{.density = 0.5,
                                 .tile_width = 2,
                                 .tile_height = 2,
                                 .speed_x = 4,
                                 .speed_y = -4,
                                 .shift_min_x = -4,
                                 .shift_max_x = 4,
                                 .shift_max_y = 1},
                     no_mix);
}
