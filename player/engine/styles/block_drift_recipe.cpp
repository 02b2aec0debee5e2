#include "player/engine/styles/style_layers.h"
#include "player/engine/styles/style_recipes.h"

void block_drift_recipe(Scene& scene, int variant) {
    int layer_count = 0;
    const int32_t W = 800;
    int32_t H = 0;
    // Even variants look at (0, 600), which on a source 600 rows high is its upside-down mirror
    // image, and drift down and right; odd ones look at the picture itself and drift back.
    const bool mirrored = variant % 2 == 0;
    if (mirrored) {
        add_fixed_camera_layer(layer_count, scene, W, H, 0, 600, grey_mix(1.0), grey_mix(0.1));
    } else {
        add_fixed_camera_layer(layer_count, scene, W, H, 0, 0, grey_mix(0.2), grey_mix(-0.005));
    }
    const LayerParams blocks = mirrored ? LayerParams{.density = 2,
                                                      .tile_width = 40,
                                                      .tile_height = 10,
                                                      .speed_x = 4.1,
                                                      .speed_y = 9.7,
                                                      .shift_min_x = -2,
                                                      .shift_max_x = 4,
                                                      .shift_min_y = -2,
                                                      .shift_max_y = 4}
                                        : LayerParams{.density = 2,
                                                      .tile_width = 40,
                                                      .tile_height = 10,
                                                      .speed_x = -4.1,
                                                      .speed_y = -9.7,
                                                      .shift_min_x = -4,
                                                      .shift_max_x = 2,
                                                      .shift_min_y = -4};
    if (variant < 2) {
        add_effect_layer(layer_count, scene, move_tiles(1, 0, 0), area(0, 0, 799, 599), blocks,
                         no_mix);
    } else {
        // The colour map is of the shifted kind: it recolours each block where it was moved to.
        add_double_effect_layer(layer_count, scene, move_tiles(1, 0, 0), colour_map(1, -4, 1.01, 1),
                                area(0, 0, 799, 599), blocks, no_mix);
    }
}
