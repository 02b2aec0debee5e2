#include "player/engine/styles/style_layers.h"
#include "player/engine/styles/style_recipes.h"

void glow_streak_recipe(Scene& scene) {
    int layer_count = 0;
    const int32_t W = 732;
    int32_t H = 0;  // becomes 549
    add_fixed_camera_layer(layer_count, scene, W, H, 0, 0, grey_mix(0.3), grey_mix(-0.05));
    add_effect_layer(layer_count, scene, move_tiles(1, 0, 0), area(0, 211, 731, 548),
                     LayerParams{0.5, 1, 0, 3, 0, -6, 6, -6, 6}, no_mix);
    add_effect_layer(layer_count, scene, move_tiles(1, 0, 1), area(0, 211, 731, 548),
                     LayerParams{1, 40, 1, 0, 3, -1, 2, 0, 1}, no_mix);
    add_effect_layer(layer_count, scene, colour_map(1, 1, 1, 0),
                     area(0, 170, 731, 206, keep_y_edges),
                     LayerParams{3, 30, 1, 6, -0.5, 0, 0, 0, 0}, no_mix);
    add_effect_layer(layer_count, scene, move_tiles(1, 1, 1), area(0, 0, 731, 207),
                     LayerParams{0.5, 2, 2, 4, -4, -4, 4, 0, 1}, no_mix);
}
