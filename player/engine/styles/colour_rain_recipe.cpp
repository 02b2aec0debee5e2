/*
 * Puts a fixed 800 by 600 camera at (720, 20) in slot 0, then lets the ripple, smear and colour
 * rain helpers add to the scene.
 */
#include "player/engine/styles/style_layers.h"
#include "player/engine/styles/style_recipes.h"

void colour_rain_recipe(Scene& scene) {
    int layer_count = 0;
    const int32_t W = 800;
    int32_t H = 0;
    add_fixed_camera_layer(layer_count, scene, W, H, 720, 20, grey_mix(0.7), grey_mix(-0.05));
    add_ripple_band(layer_count, scene, 800, 600, 480, 1.0);
    add_smear_layer(layer_count, scene, 0, 0, 330, 360, -1.0);
    add_colour_rain_layer(layer_count, scene, 0, 0, 799, 599, 0.5, -8, 1.06);
}
