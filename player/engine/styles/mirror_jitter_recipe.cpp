#include "player/engine/styles/style_layers.h"
#include "player/engine/styles/style_recipes.h"

void mirror_jitter_recipe(Scene& scene, int variant) {
    // The crossfade and the moving crossfade of the camera layer, per variant.
    static constexpr double mixes[4][2] = {{1, 0.05}, {1, -0.05}, {0.05, 1}, {-0.01, 0.2}};
    const double* mix = mixes[variant >= 0 && variant < 4 ? variant : 0];
    int layer_count = 0;
    const int32_t W = 800;
    int32_t H = 0;
    // (800, 0) on a source 800 pixels wide shows its left-right mirror image.
    add_fixed_camera_layer(layer_count, scene, W, H, 800, 0, grey_mix(mix[0]), grey_mix(mix[1]));
    add_effect_layer(layer_count, scene, move_tiles(1, 0, 0), area(0, 0, 799, 599),
                     LayerParams{.density = 1,
                                 .tile_width = 4,
                                 .tile_height = 2,
                                 .speed_x = 0.5,
                                 .speed_y = -4.7,
                                 .shift_min_x = -4,
                                 .shift_max_x = 4,
                                 .shift_min_y = -4,
                                 .shift_max_y = 4},
                     no_mix);
}
