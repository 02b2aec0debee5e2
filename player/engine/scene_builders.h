#pragma once

#include <cstdint>
#include <memory>

#include "player/engine/components.h"
#include "player/engine/layer.h"
#include "player/engine/scene.h"

// Crossfade factors of a layer's mixer, per channel; all 0 means no mixer where one is optional.
struct MixFactors {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    bool any() const { return r != 0.0 || g != 0.0 || b != 0.0; }
};

// The same factor on all three channels.
constexpr MixFactors grey_mix(double f) {
    return MixFactors{f, f, f};
}
constexpr MixFactors no_mix{};

// The builders the movie styles fill a template scene with. Each makes one layer, stores it at
// slot layer_count and counts it; a layer beyond the 16 slots is dropped (but still counted).

// A camera layer over (0, 0)…(width − 1, height − 1) with no components. A height of 0 becomes
// max(1, 3·width/4) and is given back. It always gets a mixer; a moving mixer only when one of
// moving_mix's factors is not 0.
void add_camera_layer(int& layer_count, Scene& scene, int32_t width, int32_t& height,
                      int32_t start_x, int32_t start_y, int32_t min_x, int32_t max_x, int32_t min_y,
                      int32_t max_y, int32_t dir_x, int32_t dir_y, double mouse_factor_x,
                      double mouse_factor_y, double speed_x, double speed_y, MixFactors mix,
                      MixFactors moving_mix);
// A camera that travels only horizontally, at row y.
void add_panning_layer(int& layer_count, Scene& scene, int32_t width, int32_t& height,
                       int32_t start_x, int32_t y, int32_t min_x, int32_t max_x, int32_t dir_x,
                       double mouse_factor_x, double speed_x, MixFactors mix,
                       MixFactors moving_mix);
// A camera fixed at the plane point (x, y).
void add_fixed_camera_layer(int& layer_count, Scene& scene, int32_t width, int32_t& height,
                            int32_t x, int32_t y, MixFactors mix, MixFactors moving_mix);
// A layer of tiles running one component (two for the double form), with a mixer only when one
// of mix's factors is not 0. A missing component leaves its slot empty.
void add_effect_layer(int& layer_count, Scene& scene, std::unique_ptr<Component> component,
                      const LayerArea& area, const LayerParams& params, MixFactors mix);
void add_double_effect_layer(int& layer_count, Scene& scene, std::unique_ptr<Component> first,
                             std::unique_ptr<Component> second, const LayerArea& area,
                             const LayerParams& params, MixFactors mix);
