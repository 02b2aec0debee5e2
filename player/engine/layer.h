#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "player/engine/axis.h"
#include "player/engine/banded_tiles.h"
#include "player/engine/camera.h"
#include "player/engine/colour_mixer.h"
#include "player/engine/components.h"
#include "player/picture/picture.h"

struct Scene;

// The range rectangle of a layer (inclusive corners) and how its tiles meet the edges.
struct LayerArea {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    uint8_t keep_low_x = 0;
    uint8_t keep_low_y = 0;
    uint8_t keep_high_x = 0;
    uint8_t keep_high_y = 0;
    uint8_t whole_x = 0;
    uint8_t whole_y = 0;
};

// How many tiles a layer scatters, how big they are, how fast they move and how far they shift.
struct LayerParams {
    double density = 0.0;
    double tile_width = 0.0;
    double tile_height = 0.0;
    double speed_x = 0.0;
    double speed_y = 0.0;
    int32_t shift_min_x = 0;
    int32_t shift_max_x = 0;
    int32_t shift_min_y = 0;
    int32_t shift_max_y = 0;
};

constexpr int layer_component_slots = 8;

// Working arrays of the in-place procedure, which draws many tiles band by band: the tiles'
// rectangles packed into 64-bit words, the same sorted by band, and the bands' starts. They
// grow with the tile count and are kept from frame to frame.
struct TileBands {
    std::vector<uint64_t> boxes;
    std::vector<uint64_t> sorted;
    std::vector<int32_t> starts;
};

// Whether a layer draws in bands over the work pool's threads: never, where its own choice finds
// them faster for it, or always.
enum class LayerBands : uint8_t { never, where_faster, always };

// Moving tiles over a rectangle of the frame, each run through the layer's components, then a
// crossfade of the source into the output; optionally a camera whose view becomes the source.
class Layer {
  public:
    double density = 0.0;  // tile areas per range area
    Axis axis_x;
    Axis axis_y;
    const Picture* source = nullptr;  // bound pictures, not owned
    Picture* output = nullptr;
    Picture* scratch_a = nullptr;
    Picture* scratch_b = nullptr;
    std::array<std::unique_ptr<Component>, layer_component_slots> components;
    std::unique_ptr<Camera> camera;
    std::unique_ptr<ColourMixer> mixer;
    std::unique_ptr<ColourMixer> moving_mixer;  // instead of mixer while the mouse moves a camera

    Layer() = default;
    // The copy used at another zoom: geometry scaled, components, camera and mixers copied,
    // nothing bound.
    Layer(const Layer& other, double sx, double sy);
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    void set_params(const LayerParams& params);
    void set_area(const LayerArea& area);
    // Slots 0…7; a component handed in for any other slot is dropped.
    void set_component(std::unique_ptr<Component> component, int slot);

    // Points the layer at the pictures of a scene being bound to p and seeds its tiles from the
    // seed counter n, which it advances by 8.
    void bind(uint32_t& n, Scene& scene, const Picture* p);
    void unbind();
    // One frame of motion; camera_dx/dy carry the last camera motion of the frame from layer to
    // layer. Returns the camera's step flags (camera_mouse_moved, camera_view_redrawn), else 0.
    int advance(double seconds, double& camera_dx, double& camera_dy, bool force);
    // Draws this frame's tiles (with fresh offsets and shifts when renew is set), then
    // crossfades the source over the range, with the moving mixer while moving is set; in bands
    // over the work pool's threads as bands says, where the pool gives them.
    void render(bool renew, bool moving, LayerBands bands = LayerBands::where_faster);

    // Number of leading components (slot 0 up to the first empty slot).
    int leading_components() const;
    bool has_leading_move() const;
    // Tile count of the current frame (refreshes both axes).
    int32_t tile_count();

  private:
    void render_in_place(int32_t n, int count, bool regenerate);
    template <typename Draw>
    void draw_in_place(int32_t n, Draw draw);
    void render_shifted(int32_t n, int count, bool regenerate, bool regenerate_shifts);
    void render_move(int32_t n, bool regenerate, bool regenerate_shifts);
    // On one thread the tiles go through the tile loop's build for Build where the processor
    // has it, else through the plain one.
    enum class LoopBuild { plain, avx2, avx512 };
    template <LoopBuild Build = LoopBuild::plain, typename Visit>
    void visit_shifted_tiles(int32_t n, const Picture* out, const Picture* in, const Visit& visit);
    // Draws tiles 0…n−1 as visit_shifted_tiles does over the work pool's threads, asking for
    // rows of out and in ahead; false, having drawn nothing, when the caller must draw them on
    // its own thread.
    template <typename Visit>
    bool draw_banded(int32_t n, const Picture* out, const Picture* in, const Visit& visit);
    // Pixels that n tiles cover at most, as the measure of whether threads pay.
    int64_t tile_pixels(int32_t n) const;

    TileBands bands;
    BandedTiles banded;  // the tiles of many-threaded frames
    // Whether this frame's tiles and crossfade may go in bands (as band_choice finds faster),
    // and whether any of them did.
    BandChoice band_choice;
    bool bands_allowed = false;
    bool went_in_bands = false;
};
