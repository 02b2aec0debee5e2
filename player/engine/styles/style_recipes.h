#pragma once

#include <cstdint>

#include "player/engine/scene.h"

// The recipes behind the movie styles. Each fills an empty template scene: a camera layer in
// slot 0 that frames the source and sets the frame size, then effect layers in slot order.

// Sideways jitter in the lower band, a shimmer with a faint glow above (720 × 540).
void jitter_glow_recipe(Scene& scene);
// Stretched streaks below a glowing horizontal line, shimmer above (732 × 549).
void glow_streak_recipe(Scene& scene);
// Camera framing (width × height) at start; a ripple band from band_top down, a smear above it,
// and the output posterized. variant 1 and 2 fade harder and posterize coarser.
void ripple_smear_recipe(Scene& scene, int variant, double k, int32_t width, int32_t height,
                         int32_t start_x, int32_t start_y, int32_t band_top, double band_factor);
// A camera panning across the picture over jittering bands (800 × 600).
void panning_bands_recipe(Scene& scene, int variant);
// A camera panning over two picture widths, a rippling band and shimmer above (800 × 600).
void wide_pan_ripple_recipe(Scene& scene);
// A ripple band, a smear patch drifting backwards, and colour rain over everything (800 × 600).
void colour_rain_recipe(Scene& scene);
// A smear inside a window whose colours are xor-flipped and flipped back, colour rain (800 × 600).
void xor_window_recipe(Scene& scene);
// Blocks of 40 × 10 drifting over the whole frame; variants 2 and 3 recolour the moved blocks.
void block_drift_recipe(Scene& scene, int variant);
// The left-right mirror image with a fine jitter; the variants differ in their crossfades.
void mirror_jitter_recipe(Scene& scene, int variant);
