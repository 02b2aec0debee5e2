#include "player/engine/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/millisecond_clock.h"
#include "platform/core/clock.h"
#include "player/engine/scene_builders.h"

namespace {

Picture numbered(int32_t w, int32_t h, uint32_t seed) {
    Picture p(w, h, 0);
    for (size_t i = 0; i < p.pixel_count(); ++i)
        p.pixels[i] = quick_next32(seed) & 0xFFFFFF;
    return p;
}

std::vector<uint32_t> pixels_of(const Picture& p) {
    return std::vector<uint32_t>(p.pixels.get(), p.pixels.get() + p.pixel_count());
}

std::unique_ptr<Component> fill(uint32_t colour) {
    return std::make_unique<BitOpComponent>(0, 5, colour >> 16, (colour >> 8) & 255, colour & 255,
                                            0, 0, 0, 0);
}

std::unique_ptr<Component> copy_move(int32_t from_output, int32_t swap) {
    return std::make_unique<MoveComponent>(from_output, swap, 0, 1, 0, 0, 0, 0, 0, 0);
}

std::unique_ptr<Component> invert(uint8_t shifted) {
    return std::make_unique<ColourMapComponent>(0, 255, 255, 255, -1, -1, -1, shifted);
}

// One effect layer in slot 0 of a fresh scene.
std::unique_ptr<Layer> effect_layer(const LayerArea& area, const LayerParams& params,
                                    std::unique_ptr<Component> first,
                                    std::unique_ptr<Component> second = nullptr) {
    auto layer = std::make_unique<Layer>();
    layer->set_params(params);
    layer->set_area(area);
    layer->set_component(std::move(first), 0);
    layer->set_component(std::move(second), 1);
    return layer;
}

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override { clock.install(); }
    VirtualClock clock{7'000'000};
};

}  // namespace

TEST(Axis, RefreshDerivesStartAndPeriodFromTheKeepFlags) {
    const struct {
        uint8_t keep_low, keep_high;
        int32_t start, period;
    } cases[] = {{0, 0, -9, 109}, {1, 1, 0, 91}, {1, 0, 0, 100}, {0, 1, -9, 100}};
    for (const auto& c : cases) {
        Axis a;
        a.set_range(0, 99, c.keep_low, c.keep_high, 0);
        a.set_tile_size(10);
        a.refresh();
        EXPECT_EQ(a.start, c.start) << int(c.keep_low) << int(c.keep_high);
        EXPECT_EQ(a.period, c.period) << int(c.keep_low) << int(c.keep_high);
    }
}

TEST(Axis, TileRangesAreClippedAndFollowThePhase) {
    Axis a;
    a.set_range(0, 99, 0, 0, 0);
    a.set_tile_size(10);
    a.refresh();
    int32_t lo, hi;
    a.tile_range(0, false, lo, hi);  // offset 0 puts the tile at start = −9
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    a.phase = 108.5;  // the last start position, 99: cut to column 99
    a.tile_range(0, false, lo, hi);
    EXPECT_EQ(lo, 99);
    EXPECT_EQ(hi, 99);
    a.phase = 98.9;  // start 89: the last whole tile
    a.tile_range(0, false, lo, hi);
    EXPECT_EQ(lo, 89);
    EXPECT_EQ(hi, 98);
    a.phase = -1.5;  // trunc(−1.5) = −1 wraps round to the last start position
    a.tile_range(0, false, lo, hi);
    EXPECT_EQ(lo, 99);

    // 20 pixels per second over frames of 50 ms: one pixel a frame, back home after 109 frames.
    a.speed = 20;
    a.phase = 0;
    a.offsets[0] = 3.0f;
    a.advance(0.05, 0.0);
    EXPECT_EQ(a.phase, 1.0);
    a.tile_range(0, false, lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 4);  // start −9 + 3 + 1
    for (int frame = 1; frame < 109; ++frame)
        a.advance(0.05, 0.0);
    EXPECT_EQ(a.phase, 109.0);
    a.tile_range(0, false, lo, hi);
    EXPECT_EQ(lo, 0);  // start −9 + 3 once more
    EXPECT_EQ(hi, 3);

    // Camera motion pulls the tiles back by the distance the camera travelled.
    Axis b;
    b.speed = 2;
    b.advance(60.0, 4.5);
    EXPECT_EQ(b.phase, 115.5);
}

TEST(Axis, TilePlacementIsAnExactModuloForAnyPhase) {
    // Phases far beyond what a show reaches in years still place tiles by the plain rule.
    const double phases[] = {0.0, -0.5, -1.0,   108.99,   109.0, -109.0, 123456.75, -9876543.25,
                             3e9, -3e9, 4.5e12, -7.25e13, 1e15,  -1e15,  3.9e15,    1e17};
    const int32_t tiles[] = {1, 10, 37, 200};
    for (int32_t tile : tiles) {
        Axis a;
        a.set_range(0, 99, 0, 0, 0);
        a.set_tile_size(tile);
        a.refresh();
        a.offsets[0] = 65535.5f;
        for (double phase : phases) {
            a.phase = phase;
            int32_t lo, hi;
            a.tile_range(0, false, lo, hi);
            double t = std::trunc(65535.5 + phase);
            auto m = static_cast<int64_t>(std::fmod(t, a.period));
            if (m < 0) m += a.period;
            const int32_t expected_lo = std::max<int32_t>(a.start + static_cast<int32_t>(m), 0);
            EXPECT_EQ(lo, expected_lo) << "tile " << tile << " phase " << phase;
            EXPECT_EQ(hi, std::min<int32_t>(a.start + static_cast<int32_t>(m) + tile - 1, 99))
                << "tile " << tile << " phase " << phase;
        }
    }
}

TEST(Axis, RegeneratedOffsetsComeFromTheOffsetState) {
    Axis a;
    a.set_range(0, 3, 0, 0, 0);
    a.refresh();  // tile 1: start 0, period 4
    a.offset_state = 0;
    int32_t lo, hi;
    a.tile_range(0, true, lo, hi);
    // The first draw from state 0 is 907633385; / 65536 gives 13849.39, column 13849 mod 4.
    EXPECT_EQ(a.offset_state, 907633385u);
    EXPECT_FLOAT_EQ(a.offsets[0], 13849.38671875f);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 1);
    // A whole axis spans its range and draws nothing.
    Axis w;
    w.set_range(2, 7, 0, 0, 1);
    w.tile_range(0, true, lo, hi);
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 7);
    EXPECT_EQ(w.offset_state, 0u);
}

TEST(Axis, ShiftsDrawOnlyForARangeWiderThanOneValue) {
    Axis fixed;
    fixed.shift_min = fixed.shift_max = 3;
    fixed.shift_state = 77;
    EXPECT_EQ(fixed.tile_shift(0, true), 3);
    EXPECT_EQ(fixed.shift_state, 77u);

    Axis wide;
    wide.shift_min = -2;
    wide.shift_max = 2;
    wide.grow_shifts(3);
    uint32_t expected_state = 5;
    wide.shift_state = 5;
    for (int i = 0; i < 3; ++i) {
        int32_t expected = static_cast<int32_t>(quick_next16(expected_state) % 5) - 2;
        EXPECT_EQ(wide.tile_shift(i, true), expected);
        EXPECT_EQ(wide.shift_state, expected_state);
    }
    EXPECT_EQ(wide.tile_shift(1, false), wide.shifts[1]);  // kept without a draw
    EXPECT_EQ(wide.shift_state, expected_state);
}

TEST(Axis, ShiftRangeShrinksTheTileOrFails) {
    const struct {
        int32_t lo, hi, d;
        bool ok;
        int32_t lo_after, hi_after, lo2, hi2;
    } cases[] = {
        {90, 99, 5, true, 90, 94, 95, 99},  // shifted copy would leave: both shrink
        {90, 99, 15, false, 0, 0, 0, 0},    // nothing of the copy is left
        {0, 9, -5, true, 5, 9, 0, 4},       {0, 9, -10, false, 0, 0, 0, 0},
        {20, 29, -3, true, 20, 29, 17, 26},  // fits: unchanged size
        {20, 29, 0, true, 20, 29, 20, 29},
    };
    Axis a;
    a.set_range(0, 99, 0, 0, 0);
    for (const auto& c : cases) {
        int32_t lo = c.lo, hi = c.hi, lo2 = 0, hi2 = 0;
        ASSERT_EQ(a.shift_range(c.d, lo, hi, lo2, hi2), c.ok) << c.lo << " " << c.d;
        if (!c.ok) continue;
        EXPECT_EQ(lo, c.lo_after) << c.lo << " " << c.d;
        EXPECT_EQ(hi, c.hi_after) << c.lo << " " << c.d;
        EXPECT_EQ(lo2, c.lo2) << c.lo << " " << c.d;
        EXPECT_EQ(hi2, c.hi2) << c.lo << " " << c.d;
    }
}

TEST(Axis, ScaleRoundsTheGeometryAndKeepsShiftRangesAlive) {
    const struct {
        double s;
        int32_t min, max, scaled_min, scaled_max;
    } shifts[] = {
        {0.5, -3, 3, -2, 1},  // nearest(−1.5) = −2, length nearest(3) = 3
        {0.5, 2, 2, 1, 1},   {0.1, 1, 1, 1, 1},   {0.1, -1, -1, -1, -1}, {0.1, 0, 0, 0, 0},
        {0.1, 0, 1, 0, 1},   {2.0, -4, 4, -8, 8}, {0.1, 2, -2, 0, -1},  // a reversed range keeps
                                                                        // its direction
    };
    for (const auto& c : shifts) {
        Axis a;
        a.shift_min = c.min;
        a.shift_max = c.max;
        a.scale(c.s);
        EXPECT_EQ(a.shift_min, c.scaled_min) << c.min << ".." << c.max << " × " << c.s;
        EXPECT_EQ(a.shift_max, c.scaled_max) << c.min << ".." << c.max << " × " << c.s;
    }
    Axis a;
    a.set_range(3, 99, 1, 0, 0);
    a.set_tile_size(5);
    a.speed = 4.1;
    a.phase = 3;
    a.scale(0.5);
    EXPECT_EQ(a.clip_min, 2);  // nearest(1.5)
    EXPECT_EQ(a.clip_max, 50);
    EXPECT_EQ(a.tile_size, 2.5);
    EXPECT_EQ(a.tile, 3);
    EXPECT_EQ(a.speed, 4.1 * 0.5);
    EXPECT_EQ(a.phase, 1.5);
    a.scale(0.01);
    EXPECT_EQ(a.tile, 1);  // never below one pixel
}

TEST(Layer, TileCountFollowsTheDensity) {
    Layer layer;
    layer.set_area(LayerArea{0, 0, 99, 99});
    layer.set_params(LayerParams{1, 10, 10, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(layer.tile_count(), 119);  // nearest(109 · 109 / 100)
    layer.set_params(LayerParams{0.5, 10, 10, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(layer.tile_count(), 59);  // nearest(59.405)
    // A tile longer than a range whose edges it must keep has nowhere to start.
    Layer tight;
    tight.set_area(LayerArea{0, 0, 9, 9, 1, 1, 1, 1});
    tight.set_params(LayerParams{4, 30, 30, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(tight.tile_count(), 0);
}

TEST_F(SceneTest, InPlaceTileLandsWhereTheGeneratorPutsIt) {
    const Picture source = numbered(4, 3, 1);
    Scene scene;
    // 4 × 3 start positions of 1 × 1 tiles at density 1/12: exactly one tile.
    scene.set_layer(
        effect_layer(LayerArea{0, 0, 3, 2}, LayerParams{1.0 / 12, 1, 1}, fill(0x123456)), 0);
    EXPECT_EQ(scene.bind_and_renew(&source, 0, false), 8u);
    ASSERT_TRUE(scene.update());
    // Column: first draw of state 0 → 13849 mod 4 = 1; row: first draw of state 4 → 51257 mod 3.
    std::vector<uint32_t> expected = pixels_of(source);
    expected[2 * 4 + 1] = 0x123456;
    EXPECT_EQ(pixels_of(*scene.output), expected);
    EXPECT_FALSE(scene.update());  // neither renewed nor continuous
}

TEST_F(SceneTest, ShiftedTileIsShrunkOrSkippedWithAllItsComponents) {
    const Picture source = numbered(8, 1, 2);
    // Tiles 2 long over columns 0…7 (start −1, period 9) at density 2/9: one tile, placed by the
    // first draw of state 0 at 13849 mod 9 = 7, so over columns 6…7.
    const LayerArea range{0, 0, 7, 0};
    auto run = [&](int32_t shift, std::unique_ptr<Component> first,
                   std::unique_ptr<Component> second) {
        Scene scene;
        scene.set_layer(effect_layer(range, LayerParams{2.0 / 9, 2, 1, 0, 0, shift, shift, 0, 0},
                                     std::move(first), std::move(second)),
                        0);
        scene.bind_and_renew(&source, 0, false);
        scene.update();
        return pixels_of(*scene.output);
    };
    std::vector<uint32_t> moved = pixels_of(source);
    moved[7] = source.pixels[6];  // the tile shrinks to column 6, its copy lands on column 7
    EXPECT_EQ(run(1, copy_move(0, 0), nullptr), moved);
    // With the fill the copy is overwritten… unless the tile is skipped.
    std::vector<uint32_t> filled = moved;
    filled[6] = 0xABCDEF;
    EXPECT_EQ(run(1, copy_move(0, 0), fill(0xABCDEF)), filled);
    EXPECT_EQ(run(3, copy_move(0, 0), fill(0xABCDEF)), pixels_of(source));
    // A layer without shifted or moving kinds never skips: the whole tile is filled.
    std::vector<uint32_t> in_place = pixels_of(source);
    in_place[6] = in_place[7] = 0xABCDEF;
    EXPECT_EQ(run(3, fill(0xABCDEF), nullptr), in_place);
    // The shifted colour map works on the shifted copy only.
    std::vector<uint32_t> inverted = pixels_of(source);
    inverted[7] = ~source.pixels[7] & 0xFFFFFF;
    EXPECT_EQ(run(1, invert(1), nullptr), inverted);
    // Swapping from the output trades the tile and its copy.
    std::vector<uint32_t> swapped = pixels_of(source);
    std::swap(swapped[6], swapped[7]);
    EXPECT_EQ(run(1, copy_move(1, 1), nullptr), swapped);
}

TEST_F(SceneTest, SingleMoveFastPathMatchesTheGeneralProcedure) {
    const Picture source = numbered(61, 47, 3);
    const LayerArea range{2, 3, 57, 44, 0, 1, 0, 0};
    const LayerParams params{3, 7, 4, 11, -6, -5, 5, -3, 6};
    auto run = [&](std::unique_ptr<Component> second) {
        Scene scene;
        auto m = std::make_unique<MoveComponent>(1, 1, 2, 0, 0.7, 0.6, 0.5, 0.4, 0.9, 0.2);
        scene.set_layer(effect_layer(range, params, std::move(m), std::move(second)), 0);
        scene.bind_and_renew(&source, 40, true);
        std::vector<uint32_t> frames;
        for (int frame = 0; frame < 4; ++frame) {
            clock.advance_ms(130);
            scene.update();
            std::vector<uint32_t> p = pixels_of(*scene.output);
            frames.insert(frames.end(), p.begin(), p.end());
        }
        return frames;
    };
    // And-ing the output with white leaves it alone but sends the layer down the general path.
    auto identity = std::make_unique<BitOpComponent>(1, 1, 255, 255, 255, 0, 0, 0, 0);
    std::vector<uint32_t> fast = run(nullptr);
    EXPECT_EQ(fast, run(std::move(identity)));
    EXPECT_NE(std::vector<uint32_t>(fast.begin(), fast.begin() + 61 * 47), pixels_of(source));
}

TEST_F(SceneTest, LayerWithoutTilesStillCrossfades) {
    const Picture source = numbered(6, 4, 4);
    Scene scene;
    // Slot 0 paints everything; slot 1 has no tiles but copies the source back over its range.
    scene.set_layer(
        effect_layer(LayerArea{0, 0, 5, 3, 0, 0, 0, 0, 1, 1}, LayerParams{1}, fill(0x010203)), 0);
    auto restore = effect_layer(LayerArea{1, 1, 4, 9}, LayerParams{0, 1, 1}, fill(0xFFFFFF));
    restore->mixer = std::make_unique<ColourMixer>();
    restore->mixer->set_factors(1, 1, 1);
    scene.set_layer(std::move(restore), 1);
    scene.bind_and_renew(&source, 0, false);
    scene.update();
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
            bool restored = x >= 1 && x <= 4 && y >= 1;  // the range is cut to the picture
            EXPECT_EQ(scene.output->pixel(x, y), restored ? source.pixel(x, y) : 0x010203u)
                << x << "," << y;
        }
    }
}

TEST_F(SceneTest, MouseMotionSwitchesEveryLaterLayerToItsMovingMixer) {
    const Picture source = numbered(12, 9, 8);
    Scene scene;
    int layer_count = 0;
    int32_t h = 9;
    add_fixed_camera_layer(layer_count, scene, 12, h, 0, 0, no_mix, no_mix);
    add_effect_layer(layer_count, scene, fill(0x445566), LayerArea{0, 0, 11, 8, 0, 0, 0, 0, 1, 1},
                     LayerParams{1}, no_mix);
    // No tiles: only a crossfade, a full copy of the view while the mouse moves the camera.
    add_effect_layer(layer_count, scene, fill(0), LayerArea{0, 0, 11, 8}, LayerParams{0}, no_mix);
    scene.layers[2]->moving_mixer = std::make_unique<ColourMixer>();
    scene.layers[2]->moving_mixer->set_factors(1, 1, 1);
    scene.bind_and_renew(&source, 0, true);
    scene.update();
    EXPECT_EQ(pixels_of(*scene.output), std::vector<uint32_t>(12 * 9, 0x445566));
    scene.layers[0]->camera->set_mouse(2, 1);
    scene.update();
    EXPECT_EQ(pixels_of(*scene.output), pixels_of(source));
    scene.update();  // the motion was used up
    EXPECT_EQ(pixels_of(*scene.output), std::vector<uint32_t>(12 * 9, 0x445566));
}

TEST_F(SceneTest, CamerasChainAndEveryLayerReadsTheLastView) {
    const Picture source = numbered(40, 30, 5);
    Scene scene;
    int layer_count = 0;
    int32_t h1 = 20, h2 = 0;
    add_fixed_camera_layer(layer_count, scene, 32, h1, 3, 2, grey_mix(1), no_mix);
    add_effect_layer(layer_count, scene, fill(0x808080), LayerArea{0, 0, 9, 9}, LayerParams{1},
                     no_mix);
    add_fixed_camera_layer(layer_count, scene, 16, h2, 5, 1, grey_mix(0.5), grey_mix(0.25));
    EXPECT_EQ(h2, 12);
    EXPECT_EQ(scene.bind(&source, 100), 124u);
    Camera& first = *scene.layers[0]->camera;
    Camera& second = *scene.layers[2]->camera;
    EXPECT_EQ(first.source, &source);
    EXPECT_EQ(second.source, first.view.get());
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(scene.layers[slot]->source, second.view.get()) << slot;
        EXPECT_EQ(scene.layers[slot]->output, scene.output.get()) << slot;
        EXPECT_EQ(scene.layers[slot]->axis_x.offset_state, 100u + 8 * slot) << slot;
        EXPECT_EQ(scene.layers[slot]->axis_y.shift_state, 106u + 8 * slot) << slot;
    }
    EXPECT_EQ(scene.output->width, 16);
    EXPECT_EQ(scene.output->height, 12);
    EXPECT_EQ(pixels_of(*scene.output), pixels_of(*second.view));
    // The second view looks at the first one from its plane point (5, 1).
    Picture expected(16, 12, 0);
    expected.mirror_tile_from(*first.view, 5, 1);
    EXPECT_EQ(pixels_of(*second.view), pixels_of(expected));
    // The camera layer's range is its view, cut to the last view's size.
    EXPECT_EQ(scene.layers[0]->axis_x.clip_max, 15);
    EXPECT_EQ(scene.layers[0]->axis_y.clip_max, 11);
    // No Move anywhere: no scratch pictures.
    EXPECT_EQ(scene.scratch_a, nullptr);
    scene.unbind();
    EXPECT_EQ(scene.output, nullptr);
    EXPECT_EQ(first.view, nullptr);
    EXPECT_EQ(scene.layers[1]->source, nullptr);
    EXPECT_FALSE(scene.update());  // an unbound scene draws nothing
}

TEST_F(SceneTest, RebindingDrawsTheSameTilePatternAgain) {
    const Picture source = numbered(50, 40, 6);
    Scene scene;
    int layer_count = 0;
    int32_t h = 0;
    add_fixed_camera_layer(layer_count, scene, 48, h, 7, 3, grey_mix(0.3), no_mix);
    add_effect_layer(layer_count, scene, copy_move(1, 1), LayerArea{0, 0, 47, 35},
                     LayerParams{1.5, 4, 3, 0, 0, -3, 3, -2, 2}, no_mix);
    add_effect_layer(layer_count, scene, invert(0), LayerArea{5, 5, 40, 30},
                     LayerParams{0.3, 5, 5, 0, 0, 0, 0, 0, 0}, no_mix);
    scene.bind_and_renew(&source, 0, true);
    ASSERT_NE(scene.scratch_a, nullptr);
    scene.update();
    const std::vector<uint32_t> first = pixels_of(*scene.output);
    const std::vector<float> offsets = scene.layers[1]->axis_x.offsets;
    const std::vector<int16_t> shifts = scene.layers[1]->axis_y.shifts;
    EXPECT_GT(offsets.size(), 100u);
    // More frames change the picture; a new binding starts the same pattern again.
    scene.update();
    scene.update();
    EXPECT_NE(pixels_of(*scene.output), first);
    scene.unbind();
    EXPECT_EQ(scene.layers[1]->axis_x.offsets.size(), 1u);
    scene.bind_and_renew(&source, 0, true);
    scene.update();
    EXPECT_EQ(scene.layers[1]->axis_x.offsets, offsets);
    EXPECT_EQ(scene.layers[1]->axis_y.shifts, shifts);
    EXPECT_EQ(pixels_of(*scene.output), first);
    // Binding again without unbinding behaves the same way.
    scene.bind_and_renew(&source, 0, true);
    scene.update();
    EXPECT_EQ(pixels_of(*scene.output), first);
}

TEST_F(SceneTest, CopyOfAnOldTemplateStepsByAllTheTimeSinceItWasBuilt) {
    Scene tmpl;
    int layer_count = 0;
    int32_t h = 0;
    // Direction −1: the camera moves against its direction, so it heads for +x.
    add_camera_layer(layer_count, tmpl, 40, h, 0, 0, 0, 100, 0, 0, -1, 0, 0, 0, 10, 0, grey_mix(1),
                     no_mix);
    add_effect_layer(layer_count, tmpl, fill(0), LayerArea{0, 0, 39, 29},
                     LayerParams{0.1, 3, 3, 2, 0, 0, 0, 0, 0}, no_mix);
    tmpl.continuous = 1;
    tmpl.last_duration = 9;
    clock.advance_ms(60'000);
    Scene copy(tmpl, 1.0, 1.0);
    EXPECT_EQ(copy.last_time, tmpl.last_time);
    EXPECT_EQ(copy.continuous, 1);
    EXPECT_EQ(copy.last_duration, 9);
    const Picture source = numbered(100, 30, 7);
    copy.bind_and_renew(&source, 0, true);
    copy.update();
    EXPECT_EQ(copy.last_time, clock_ms());
    // The camera tries 600 pixels, stops at the end of its range 0…100 and turns round; the
    // layers see the 100 pixels it travelled.
    const Camera& camera = *copy.layers[0]->camera;
    EXPECT_EQ(camera.pos_x, 100.0);
    EXPECT_EQ(camera.dir_x, 1);
    EXPECT_EQ(copy.layers[1]->axis_x.phase, 60 * 2.0 - 100.0);
    EXPECT_EQ(copy.last_duration, 0);  // the virtual clock stood still while it rendered
}

TEST_F(SceneTest, CopyAtZoomScalesLayersAndCameras) {
    Scene tmpl;
    int layer_count = 0;
    int32_t h = 0;
    add_panning_layer(layer_count, tmpl, 800, h, 40, -70, 0, 1600, 0, 1.0, 10.0, grey_mix(1),
                      grey_mix(0.7));
    add_effect_layer(layer_count, tmpl, copy_move(0, 1), LayerArea{0, 298, 799, 480},
                     LayerParams{2, 20, 5, 2.05, 4.85, -4, 4, 0, 1}, no_mix);
    Scene copy(tmpl, 0.25, 0.5);
    EXPECT_EQ(copy.zoom_x, 0.25);
    EXPECT_EQ(copy.zoom_y, 0.5);
    const Camera& camera = *copy.layers[0]->camera;
    EXPECT_EQ(camera.view_width, 200);
    EXPECT_EQ(camera.view_height, 300);
    EXPECT_EQ(camera.max_x, 400);
    EXPECT_EQ(camera.start_y, -35);
    EXPECT_EQ(camera.speed_x, 2.5);
    ASSERT_NE(copy.layers[0]->moving_mixer, nullptr);
    EXPECT_EQ(copy.layers[0]->moving_mixer->factor_r, 0.7);
    const Layer& effect = *copy.layers[1];
    EXPECT_EQ(effect.axis_x.clip_max, 200);  // nearest(799 · 0.25) = nearest(199.75)
    EXPECT_EQ(effect.axis_y.clip_min, 149);
    EXPECT_EQ(effect.axis_y.clip_max, 240);
    EXPECT_EQ(effect.axis_x.tile, 5);
    EXPECT_EQ(effect.axis_y.tile, 3);  // nearest(2.5)
    EXPECT_EQ(effect.axis_x.shift_min, -1);
    EXPECT_EQ(effect.axis_x.shift_max, 1);
    EXPECT_EQ(effect.axis_y.shift_min, 0);
    EXPECT_EQ(effect.axis_y.shift_max, 1);
    ASSERT_NE(effect.components[0], nullptr);
    EXPECT_NE(effect.components[0].get(), tmpl.layers[1]->components[0].get());
    EXPECT_EQ(effect.components[0]->kind, ComponentKind::Move);
    EXPECT_EQ(effect.source, nullptr);
    EXPECT_EQ(copy.output, nullptr);
}

TEST_F(SceneTest, BuildersFillTheLayersTheyAdd) {
    Scene scene;
    int layer_count = 0;
    int32_t h = 0;
    add_camera_layer(layer_count, scene, 640, h, 1, 2, -3, 4, -5, 6, -1, 1, 0.5, 0.25, 7, 8,
                     MixFactors{0.1, 0.2, 0.3}, no_mix);
    EXPECT_EQ(h, 480);
    int32_t tiny = 0;
    add_fixed_camera_layer(layer_count, scene, 1, tiny, 0, 0, no_mix, no_mix);
    EXPECT_EQ(tiny, 1);  // never below one row
    ASSERT_EQ(layer_count, 2);
    const Layer& cam = *scene.layers[0];
    EXPECT_EQ(cam.axis_x.clip_max, 639);
    EXPECT_EQ(cam.axis_y.clip_max, 479);
    EXPECT_EQ(cam.components[0], nullptr);
    EXPECT_EQ(cam.camera->view_height, 480);
    EXPECT_EQ(cam.camera->min_y, -5);
    EXPECT_EQ(cam.camera->dir_x, -1);
    EXPECT_EQ(cam.camera->mouse_factor_y, 0.25);
    EXPECT_EQ(cam.camera->speed_y, 8);
    EXPECT_EQ(cam.mixer->factor_b, 0.3);
    EXPECT_EQ(cam.moving_mixer, nullptr);
    EXPECT_NE(scene.layers[1]->mixer, nullptr);  // a camera layer always has its mixer

    add_effect_layer(layer_count, scene, fill(1), LayerArea{}, LayerParams{}, no_mix);
    EXPECT_EQ(scene.layers[2]->mixer, nullptr);
    add_double_effect_layer(layer_count, scene, nullptr, fill(2), LayerArea{}, LayerParams{},
                            MixFactors{0, 0, -0.1});
    EXPECT_NE(scene.layers[3]->mixer, nullptr);
    EXPECT_EQ(scene.layers[3]->leading_components(), 0);  // a missing first component
    while (layer_count < 16)
        add_effect_layer(layer_count, scene, fill(3), LayerArea{}, LayerParams{}, no_mix);
    add_effect_layer(layer_count, scene, fill(4), LayerArea{}, LayerParams{}, no_mix);
    EXPECT_EQ(layer_count, 17);  // the 17th is counted and dropped
    for (const auto& layer : scene.layers)
        EXPECT_TRUE(layer != nullptr);
}

namespace {

// Runs a layer's choice's first frames with the times each way takes (bands first, then in
// turn).
void run_first_frames(BandChoice& choice, int64_t bands_ns, int64_t single_ns) {
    for (uint32_t frame = 1; frame <= 2 * BandChoice::first_tries; ++frame) {
        const int way = choice.way();
        ASSERT_EQ(way, frame % 2) << frame;
        // The first frame in bands was slowed by something else: it does not count.
        choice.took(way, frame == 1 ? 1'000'000 : way == 1 ? bands_ns : single_ns);
    }
}

}  // namespace

TEST(BandChoice, TakesTheFasterWayAndTriesTheSlowerNowAndThen) {
    for (const bool bands_faster : {true, false}) {
        SCOPED_TRACE(bands_faster ? "bands faster" : "one thread faster");
        BandChoice choice;
        run_first_frames(choice, bands_faster ? 100 : 300, bands_faster ? 300 : 100);
        int slower = 0;
        for (uint32_t frame = 2 * BandChoice::first_tries + 1;
             frame <= 2 * BandChoice::retry_frames; ++frame) {
            const int way = choice.way();
            if ((way == 1) != bands_faster) ++slower;
            // The times stay as they were, so a try of the slower way changes nothing.
            choice.took(way, (way == 1) == bands_faster ? 100 : 300);
        }
        EXPECT_EQ(slower, 2);
    }
    // A way that turns slower loses the choice once its new times come in.
    BandChoice choice;
    run_first_frames(choice, 100, 300);
    for (int frame = 0; frame < 16; ++frame) {
        const int way = choice.way();
        choice.took(way, way == 1 ? 1000 : 300);
    }
    EXPECT_EQ(choice.way(), 0);
}

TEST(BandChoice, TriesTheBandsOnlyOnceThePoolGivesThem) {
    // The pool keeps the first frames on one thread (after a pause, or paced by a sleep); when
    // it gives bands, their first tries, the first of them slowed by waking the workers, decide.
    for (const int64_t bands_ns : {100, 500}) {
        SCOPED_TRACE(bands_ns);
        BandChoice choice;
        for (int frame = 0; frame < 40; ++frame) {
            EXPECT_EQ(choice.way(), 1) << frame;
            choice.took(0, 300);
        }
        for (uint32_t t = 0; t < BandChoice::first_tries; ++t) {
            ASSERT_EQ(choice.way(), 1) << t;
            choice.took(1, t == 0 ? 1'000'000 : bands_ns);
        }
        EXPECT_EQ(choice.way(), bands_ns < 300 ? 1 : 0);
    }
}

TEST(BandChoice, ATryOfTheSlowerWayReplacesItsOldTime) {
    // The bands were slow in the first frames (a busy moment): their next try decides.
    BandChoice choice;
    run_first_frames(choice, 5000, 300);
    for (uint32_t frame = 2 * BandChoice::first_tries + 1; frame <= BandChoice::retry_frames;
         ++frame) {
        const int way = choice.way();
        choice.took(way, way == 1 ? 100 : 300);
    }
    EXPECT_EQ(choice.way(), 1);
}

TEST(FastestWay, TakesTheFastestOfThreeAndTriesEachOtherNowAndThen) {
    using Choice = FastestWay<3>;
    for (const int fastest : {0, 1, 2}) {
        SCOPED_TRACE(fastest);
        Choice choice;
        int taken[3] = {};
        for (uint32_t frame = 1; frame <= 3 * Choice::first_tries + 2 * Choice::retry_frames;
             ++frame) {
            const int way = choice.way();
            ++taken[way];
            choice.took(way, way == fastest ? 100 : 200 + 100 * way);
        }
        for (int way = 0; way < 3; ++way) {
            if (way != fastest) EXPECT_EQ(taken[way], int{Choice::first_tries} + 1) << way;
        }
    }
}
