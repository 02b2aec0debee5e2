#include "player/engine/scene.h"

#include <chrono>

#include "common/millisecond_clock.h"
#include "common/work_pool.h"

namespace {

// Milliseconds from an earlier clock reading to a later one; a step backwards counts as none.
int32_t elapsed(uint32_t earlier, uint32_t later) {
    auto d = static_cast<int32_t>(later - earlier);
    return d < 0 ? 0 : d;
}

}  // namespace

Scene::Scene() : last_time(clock_ms()) {}

Scene::Scene(const Scene& other, double zoom_x, double zoom_y)
    : renew(other.renew),
      continuous(other.continuous),
      last_time(other.last_time),
      last_duration(other.last_duration),
      zoom_x(zoom_x),
      zoom_y(zoom_y) {
    for (int slot = 0; slot < scene_layer_slots; ++slot) {
        if (other.layers[slot]) {
            layers[slot] = std::make_unique<Layer>(*other.layers[slot], zoom_x, zoom_y);
        }
    }
}

void Scene::set_layer(std::unique_ptr<Layer> layer, int slot) {
    if (slot < 0 || slot >= scene_layer_slots) return;  // the layer handed in is dropped
    layers[slot] = std::move(layer);
}

uint32_t Scene::bind(const Picture* source, uint32_t seed) {
    // Scratch pictures are made only when missing, so those of an earlier binding (perhaps of
    // another size) must not survive into this one.
    if (bound()) unbind();
    const Picture* p = source;
    for (auto& layer : layers) {
        if (layer && layer->camera) p = layer->camera->bind(p);
    }
    output = std::make_unique<Picture>(*p);
    uint32_t n = seed;
    for (auto& layer : layers) {
        if (layer) layer->bind(n, *this, p);
    }
    return n;
}

uint32_t Scene::bind_and_renew(const Picture* source, uint32_t seed, bool continuous_updates) {
    continuous = continuous_updates ? 1 : 0;
    renew = 1;
    return bind(source, seed);
}

void Scene::unbind() {
    for (auto& layer : layers) {
        if (layer) layer->unbind();
    }
    scratch_a.reset();
    scratch_b.reset();
    output.reset();
}

bool Scene::update() {
    if (!bound()) return false;
    if (!renew && !continuous) return false;
    render();
    renew = 0;
    return true;
}

void Scene::render() {
    uint32_t now = clock_ms();
    int32_t dt = elapsed(last_time, now);
    last_time = now;
    double seconds = dt * 0.001;
    double camera_dx = 0.0;
    double camera_dy = 0.0;
    bool force = false;
    bool moving = false;
    const auto start = std::chrono::steady_clock::now();
    const WorkPool& pool = work_pool();
    const bool choosing = pool.threads() > 1 && !pool.patient();
    if (choosing) {
        if (block_frame == 0) {
            const int was = block_way;
            block_way = band_use.way();
            block_warming = block_way != was;
        }
        block_paced |= pool.note_work();
    }
    const LayerBands bands =
        !choosing ? LayerBands::where_faster : static_cast<LayerBands>(block_way);
    for (auto& layer : layers) {
        if (!layer) continue;
        int r = layer->advance(seconds, camera_dx, camera_dy, force);
        // A redrawn view is new input for every later camera.
        if (r & camera_view_redrawn) force = true;
        if (r & camera_mouse_moved) moving = true;
        layer->render(renew != 0, moving, bands);
    }
    if (choosing) {
        // The first frame after a change of way warms up (the workers woken, the output's lines
        // back in the caches of the cores that draw them) and is not counted.
        if (block_frame > 0 || !block_warming)
            block_ns += (std::chrono::steady_clock::now() - start).count();
        if (++block_frame == block_frames) {
            // Paced frames stay on one thread whatever is asked: they tell nothing.
            const int counted = block_warming ? block_frames - 1 : block_frames;
            if (!block_paced) band_use.took(block_way, block_ns / counted);
            block_frame = 0;
            block_ns = 0;
            block_paced = false;
        }
    }
    last_duration = elapsed(last_time, clock_ms());
}
