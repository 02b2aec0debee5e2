/*
 * Stacks a fixed camera, an optional ripple band, a smear and a posterizing mask. The mask comes
 * last so that it works on the output of the others.
 */
#include "player/engine/styles/style_layers.h"
#include "player/engine/styles/style_recipes.h"

void ripple_smear_recipe(Scene& scene, int variant, double k, int32_t width, int32_t height,
                         int32_t start_x, int32_t start_y, int32_t band_top, double band_factor) {
    // Per variant: the moving crossfade's factor (scaled by k), the crossfade and the mask.
    double c = -0.07;
    double m = 0.5;
    // 248 keeps the upper five bits of a channel, 240 four and 224 three: 100 becomes 96 under
    // each.
    int32_t g = 248;
    if (variant == 1) {
        c = -0.125;
        m = 0.5;
        g = 240;
    } else if (variant == 2) {
        c = -0.25;
        m = 0.7;
        g = 224;
    }
    int layer_count = 0;
    const int32_t W = width;
    int32_t H = height;
    add_fixed_camera_layer(layer_count, scene, W, H, start_x, start_y, grey_mix(m),
                           grey_mix(c * k));
    // With band_top at or below the last row's end the band's rectangle would be upside down, so
    // no layer is added.
    if (band_top < H) add_ripple_band(layer_count, scene, W, H, band_top, band_factor);
    // Ending at band_top - 1 makes the smear meet the ripple band without sharing a row.
    add_smear_layer(layer_count, scene, 0, 0, W - 1, band_top - 1, 1.0);
    add_posterize_layer(layer_count, scene, W, H, g);
}
