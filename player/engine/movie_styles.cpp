#include "player/engine/movie_styles.h"

#include "player/engine/styles/style_recipes.h"

// clang-format off
const StyleRecipe style_table[style_count] = {
    /*  0 */ [](Scene&) {},
    /*  1 */ [](Scene& s) { jitter_glow_recipe(s); },
    /*  2 */ [](Scene& s) { glow_streak_recipe(s); },
    //                                        variant  k    width height start    band_top factor
    /*  3 */ [](Scene& s) { ripple_smear_recipe(s, 0, 0.3, 550, 0,   0,   0,   210, -0.3); },
    /*  4 */ [](Scene& s) { panning_bands_recipe(s, 0); },
    /*  5 */ [](Scene& s) { panning_bands_recipe(s, 1); },
    /*  6 */ [](Scene& s) { wide_pan_ripple_recipe(s); },
    /*  7 */ [](Scene& s) { colour_rain_recipe(s); },
    /*  8 */ [](Scene& s) { xor_window_recipe(s); },
    /*  9 */ [](Scene& s) { ripple_smear_recipe(s, 0, 1.0, 800, 600, 720, 20,  480, 1.0); },
    /* 10 */ [](Scene& s) { ripple_smear_recipe(s, 1, 1.0, 800, 600, 720, 20,  480, 1.0); },
    /* 11 */ [](Scene& s) { ripple_smear_recipe(s, 2, 1.0, 800, 600, 720, 20,  480, 1.0); },
    /* 12 */ [](Scene& s) { block_drift_recipe(s, 0); },
    /* 13 */ [](Scene& s) { block_drift_recipe(s, 1); },
    /* 14 */ [](Scene& s) { block_drift_recipe(s, 2); },
    /* 15 */ [](Scene& s) { block_drift_recipe(s, 3); },
    /* 16 */ [](Scene& s) { mirror_jitter_recipe(s, 0); },
    /* 17 */ [](Scene& s) { mirror_jitter_recipe(s, 1); },
    /* 18 */ [](Scene& s) { mirror_jitter_recipe(s, 2); },
    /* 19 */ [](Scene& s) { mirror_jitter_recipe(s, 3); },
    /* 20 */ [](Scene& s) { ripple_smear_recipe(s, 0, 0.5, 800, 600, 0,   0,   600, 1.0); },
};
// clang-format on

void build_style_scene(Scene& scene, int32_t style) {
    // The playlist checks only the lower bound of a style number; anything the table does not
    // hold shows nothing rather than reading past it.
    if (style < 0 || style >= style_count) return;
    style_table[style](scene);
}
