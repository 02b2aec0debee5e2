#include "player/engine/styles/style_layers.h"
#include "player/engine/styles/style_recipes.h"

void jitter_glow_recipe(Scene& scene) {
    int layer_count = 0;
    const int32_t W = 720;
    int32_t H = 540;
    add_fixed_camera_layer(layer_count, scene, W, H, 0, 0, grey_mix(0.5), grey_mix(0.1));
    add_effect_layer(layer_count, scene, move_tiles(0, 1, 0), area(0, 333, 719, 539),
                     LayerParams{0.5, 2, 0, 2, 0, -10, 10, 0, 10}, no_mix);
    add_effect_layer(layer_count, scene, move_tiles(1, 1, 1), area(0, 0, 719, 327),
                     LayerParams{2, 8, 4, -4, -1, -1, 1, -1, 1}, no_mix);
    add_effect_layer(layer_count, scene, colour_map(1, -0.5, 1.015, 0), area(0, 0, 719, 326),
                     LayerParams{2, 30, 6, -4, -1, 0, 0, 0, 0}, no_mix);
}
