/*
 * Sets up a fixed 720 by 540 camera view, a layer that shifts tiles in its lower part, and two
 * layers over its upper part that first shift tiles and then recolour them. Rows 328 to 332 lie in
 * none of the three effect areas.
 */
#include "player/engine/styles/style_layers.h"
#include "player/engine/styles/style_recipes.h"

void jitter_glow_recipe(Scene& scene) {
    int layer_count = 0;
    const int32_t W = 720;
    // Not 0, so the builder takes it as it is; it stays a variable because the builder needs a
    // reference.
    int32_t H = 540;
    add_fixed_camera_layer(layer_count, scene, W, H, 0, 0, grey_mix(0.5), grey_mix(0.1));
    add_effect_layer(layer_count, scene, move_tiles(0, 1, 0), area(0, 333, 719, 539),
                     LayerParams{.density = 0.5,
                                 .tile_width = 2,
                                 .speed_x = 2,
                                 .shift_min_x = -10,
                                 .shift_max_x = 10,
                                 .shift_max_y = 10},
                     no_mix);
    add_effect_layer(layer_count, scene, move_tiles(1, 1, 1), area(0, 0, 719, 327),
                     LayerParams{.density = 2,
                                 .tile_width = 8,
                                 .tile_height = 4,
                                 .speed_x = -4,
                                 .speed_y = -1,
                                 .shift_min_x = -1,
                                 .shift_max_x = 1,
                                 .shift_min_y = -1,
                                 .shift_max_y = 1},
                     no_mix);
    // Uses the same speeds as the shifting layer before it, -4 and -1, but larger tiles and an
    // area one row shorter.
    add_effect_layer(
        layer_count, scene, colour_map(1, -0.5, 1.015, 0), area(0, 0, 719, 326),
        LayerParams{.density = 2, .tile_width = 30, .tile_height = 6, .speed_x = -4, .speed_y = -1},
        no_mix);
}
