#include "player/engine/styles/style_layers.h"
#include "player/engine/styles/style_recipes.h"

void xor_window_recipe(Scene& scene) {
    int layer_count = 0;
    const int32_t W = 800;
    int32_t H = 0;
    add_fixed_camera_layer(layer_count, scene, W, H, 720, 20, grey_mix(1.0), grey_mix(0.5));
    add_ripple_band(layer_count, scene, 800, 600, 480, 1.0);
    // The window gets the source with its three upper bits per channel flipped, is smeared, and
    // is flipped back, so the smear runs in a scrambled colour space.
    add_effect_layer(layer_count, scene, bit_op(0, bit_xor, 224),
                     area(30, 115, 310, 340, whole_area), LayerParams{.density = 1}, no_mix);
    add_smear_layer(layer_count, scene, 30, 115, 310, 340, -1.0);
    add_effect_layer(layer_count, scene, bit_op(1, bit_xor, 224),
                     area(30, 115, 310, 340, whole_area), LayerParams{.density = 1}, no_mix);
    add_colour_rain_layer(layer_count, scene, 0, 0, 799, 599, 0.8, -12, 1.05);
}
