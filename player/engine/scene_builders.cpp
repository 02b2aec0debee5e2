/*
 * Builds layers for a scene and files them in consecutive slots, which is also the order in which
 * the scene binds and draws them. The panning and fixed camera forms narrow the general camera
 * builder with equal limits and zero speeds, and the single effect form hands a null second
 * component to the double one. The caller keeps the running count and passes the same variable to
 * each call.
 */
#include "player/engine/scene_builders.h"

namespace {

// The count goes up even when set_layer drops the layer: 17 calls starting from 0 leave it at 17
// with 16 slots filled.
void store_layer(int& layer_count, Scene& scene, std::unique_ptr<Layer> layer) {
    scene.set_layer(std::move(layer), layer_count);
    ++layer_count;
}

std::unique_ptr<ColourMixer> make_mixer(MixFactors mix) {
    auto mixer = std::make_unique<ColourMixer>();
    mixer->set_factors(mix.r, mix.g, mix.b);
    return mixer;
}

}  // namespace

void add_camera_layer(int& layer_count, Scene& scene, int32_t width, int32_t& height,
                      int32_t start_x, int32_t start_y, int32_t min_x, int32_t max_x, int32_t min_y,
                      int32_t max_y, int32_t dir_x, int32_t dir_y, double mouse_factor_x,
                      double mouse_factor_y, double speed_x, double speed_y, MixFactors mix,
                      MixFactors moving_mix) {
    // Integer division rounds down: a width of 732 gives 2196 / 4 = 549, and a width of 1 gives 0,
    // which is raised to 1. The result goes back through the reference, so a caller that reuses
    // the variable keeps this height.
    if (height == 0) {
        height = 3 * width / 4;
        if (height < 1) height = 1;
    }
    auto layer = std::make_unique<Layer>();
    layer->set_area(LayerArea{0, 0, width - 1, height - 1});
    auto camera = std::make_unique<Camera>();
    camera->view_width = width;
    camera->view_height = height;
    camera->start_x = start_x;
    camera->start_y = start_y;
    camera->min_x = min_x;
    camera->max_x = max_x;
    camera->min_y = min_y;
    camera->max_y = max_y;
    camera->dir_x = dir_x;
    camera->dir_y = dir_y;
    camera->set_motion(mouse_factor_x, mouse_factor_y, speed_x, speed_y);
    layer->camera = std::move(camera);
    layer->mixer = make_mixer(mix);
    // Negative factors such as -0.05 count as set too; with all three at 0 the pointer stays null.
    if (moving_mix.any()) layer->moving_mixer = make_mixer(moving_mix);
    store_layer(layer_count, scene, std::move(layer));
}

void add_panning_layer(int& layer_count, Scene& scene, int32_t width, int32_t& height,
                       int32_t start_x, int32_t y, int32_t min_x, int32_t max_x, int32_t dir_x,
                       double mouse_factor_x, double speed_x, MixFactors mix,
                       MixFactors moving_mix) {
    add_camera_layer(layer_count, scene, width, height, start_x, y, min_x, max_x, y, y, dir_x, 0,
                     mouse_factor_x, 0.0, speed_x, 0.0, mix, moving_mix);
}

void add_fixed_camera_layer(int& layer_count, Scene& scene, int32_t width, int32_t& height,
                            int32_t x, int32_t y, MixFactors mix, MixFactors moving_mix) {
    add_camera_layer(layer_count, scene, width, height, x, y, x, x, y, y, 0, 0, 0.0, 0.0, 0.0, 0.0,
                     mix, moving_mix);
}

void add_effect_layer(int& layer_count, Scene& scene, std::unique_ptr<Component> component,
                      const LayerArea& area, const LayerParams& params, MixFactors mix) {
    add_double_effect_layer(layer_count, scene, std::move(component), nullptr, area, params, mix);
}

void add_double_effect_layer(int& layer_count, Scene& scene, std::unique_ptr<Component> first,
                             std::unique_ptr<Component> second, const LayerArea& area,
                             const LayerParams& params, MixFactors mix) {
    auto layer = std::make_unique<Layer>();
    layer->set_params(params);
    layer->set_area(area);
    // Layer::leading_components stops at the first empty slot, so a null first component would
    // keep the second out of that count.
    layer->set_component(std::move(first), 0);
    layer->set_component(std::move(second), 1);
    if (mix.any()) layer->mixer = make_mixer(mix);
    store_layer(layer_count, scene, std::move(layer));
}
