#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "player/engine/layer.h"
#include "player/picture/picture.h"

constexpr int scene_layer_slots = 16;

// Turns one still source picture into a moving one: up to 16 layers redraw parts of a persistent
// output picture every frame, in slot order. Built unbound from a movie style as a template,
// copied at the display zoom, bound to the prepared source picture and updated once per frame.
// Time comes from the program's millisecond clock (clock_ms), so a virtual clock replays a show.
class Scene {
  public:
    std::unique_ptr<Picture> output;     // what the scene draws; exists while bound
    std::unique_ptr<Picture> scratch_a;  // made at bind time when a layer has a Move component
    std::unique_ptr<Picture> scratch_b;
    std::array<std::unique_ptr<Layer>, scene_layer_slots> layers;
    int32_t renew = 0;          // the next update draws fresh tile offsets and shifts
    int32_t continuous = 0;     // update every frame
    uint32_t last_time = 0;     // clock reading of the last update
    int32_t last_duration = 0;  // milliseconds the last update took, never negative
    double zoom_x = 1.0;        // zoom against the scene this one was copied from
    double zoom_y = 1.0;

    Scene();
    // Each layer copied with scale into the same slot; no pictures. The copy keeps the other's
    // clock reading, so its first update moves everything by the time since the template was
    // built.
    Scene(const Scene& other, double zoom_x, double zoom_y);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Slots 0…15; a layer handed in for any other slot is dropped.
    void set_layer(std::unique_ptr<Layer> layer, int slot);

    // Binds cameras in a chain (each looks at the view of the one before), makes the output as
    // a copy of the last view and binds every layer to it, seeding layer k with seed + 8k.
    // Returns the seed after the last layer. A bound scene is unbound first.
    uint32_t bind(const Picture* source, uint32_t seed);
    uint32_t bind_and_renew(const Picture* source, uint32_t seed, bool continuous_updates);
    // Must run before the source picture goes away.
    void unbind();
    bool bound() const { return output != nullptr; }
    // Renders one frame when renew or continuous is set; true when it drew. An unbound scene
    // draws nothing.
    bool update();

  private:
    void render();

    // Whether the frames go faster with every layer on one thread, each in bands where its own
    // choice finds that faster for the layer, or every layer in bands: a layer's own time does
    // not tell it all. Drawn in bands, a layer leaves the output in the other cores' caches,
    // and the layers drawn on one thread after it wait for those lines (style 2 took 0.55 ms a
    // frame on one thread, and 0.75 ms with its camera's crossfade in bands, itself 25 µs
    // faster), while the next layer in bands finds them where it wants them (the mirror
    // jitter took 0.45 ms on one thread, 0.50 ms with each layer by its own choice and 0.35 ms
    // all in bands). Chosen a block of frames at a time, by their mean, since a frame's work
    // changes from one to the next (a camera that moves a whole pixel every other frame). The
    // ways are LayerBands' in order.
    static constexpr int block_frames = 4;
    FastestWay<3> band_use;
    int block_way = 0;
    bool block_warming = false;  // the block's way differs from the last block's
    bool block_paced = false;    // the pool took one of its frames for paced by a sleep
    int block_frame = 0;
    int64_t block_ns = 0;
};
