#include "player/engine/styles/style_layers.h"
#include "player/engine/styles/style_recipes.h"

void wide_pan_ripple_recipe(Scene& scene) {
    int layer_count = 0;
    const int32_t W = 800;
    int32_t H = 0;
    add_panning_layer(layer_count, scene, W, H, 40, -70, 0, 1600, 0, 1.0, 10.0, grey_mix(1.0),
                      grey_mix(0.7));
    add_effect_layer(layer_count, scene, move_tiles(0, 0, 0), area(0, 298, 799, 480),
                     LayerParams{2, 20, 5, 2.05, 4.85, -4, 4, 0, 1}, no_mix);
    add_effect_layer(layer_count, scene, move_tiles(0, 1, 0), area(0, 289, 799, 378),
                     LayerParams{0.2, 0, 0, 1.1, 1.9, 1, 1, 0, 0}, no_mix);
    add_shimmer_layer(layer_count, scene, 800, 288);
}
