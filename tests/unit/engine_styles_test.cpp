#include "player/engine/movie_styles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "platform/core/clock.h"

namespace {

// A picture with structure everywhere: two gradients and an xor pattern.
Picture synthetic_picture(int32_t w, int32_t h) {
    Picture p(w, h, 0);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint32_t r = static_cast<uint32_t>(x * 255 / (w > 1 ? w - 1 : 1));
            uint32_t g = static_cast<uint32_t>(y * 255 / (h > 1 ? h - 1 : 1));
            uint32_t b = static_cast<uint32_t>((x ^ y) * 7) & 255;
            p.row(y)[x] = r << 16 | g << 8 | b;
        }
    }
    return p;
}

uint64_t frame_hash(const Picture& p) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 255;
            h *= 1099511628211ull;
        }
    };
    mix(static_cast<uint32_t>(p.width));
    mix(static_cast<uint32_t>(p.height));
    for (size_t i = 0; i < p.pixel_count(); ++i)
        mix(p.pixels[i]);
    return h;
}

struct StyleHash {
    int style;
    uint64_t hash;
};

// Frame hashes of every style after a fixed run (see StyleFrames.MatchTheCheckedInHashes).
constexpr StyleHash golden_hashes[] = {
#include "engine_style_hashes.inc"
};

class StyleTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { clock.install(); }

    // Builds the style's template, copies it at a zoom a second later, binds the copy to source
    // and runs it for `frames` frames of 40 ms, nudging the mouse in the middle of the run.
    std::unique_ptr<Scene> run_style(int style, const Picture& source, double zoom, int frames) {
        Scene tmpl;
        build_style_scene(tmpl, style);
        clock.advance_ms(1000);
        auto scene = std::make_unique<Scene>(tmpl, zoom, zoom);
        scene->bind_and_renew(&source, 0, true);
        for (int frame = 0; frame < frames; ++frame) {
            if (frame == frames / 2 && scene->layers[0] && scene->layers[0]->camera) {
                scene->layers[0]->camera->set_mouse(3, -2);
            }
            EXPECT_TRUE(scene->update());
            clock.advance_ms(40);
        }
        return scene;
    }

    VirtualClock clock{50'000'000};
};

int layer_count_of(const Scene& scene) {
    int count = 0;
    for (const auto& layer : scene.layers)
        count += layer != nullptr;
    return count;
}

std::vector<ComponentKind> kinds_of(const Layer& layer) {
    std::vector<ComponentKind> kinds;
    for (int c = 0; c < layer.leading_components(); ++c)
        kinds.push_back(layer.components[c]->kind);
    return kinds;
}

}  // namespace

TEST(StyleTable, OutOfRangeStylesAndStyleZeroLeaveTheSceneEmpty) {
    for (int style : {0, 21, 22, 1000, -1, INT32_MIN}) {
        Scene scene;
        build_style_scene(scene, style);
        EXPECT_EQ(layer_count_of(scene), 0) << style;
    }
}

TEST(StyleTable, EveryStyleFramesItsPictureWithACameraInSlotZero) {
    const struct {
        int layers;
        int32_t width, height;
        double mix;
        double moving_mix;  // red factor; 0 for none
    } styles[21] = {
        {0, 0, 0, 0, 0},
        {4, 720, 540, 0.5, 0.1},
        {5, 732, 549, 0.3, -0.05},
        {4, 550, 412, 0.5, -0.07 * 0.3},
        {5, 800, 600, 1, 0},
        {4, 800, 600, 0.5, -0.05},
        {4, 800, 600, 1, 0.7},
        {4, 800, 600, 0.7, -0.05},
        {6, 800, 600, 1, 0.5},
        {4, 800, 600, 0.5, -0.07},
        {4, 800, 600, 0.5, -0.125},
        {4, 800, 600, 0.7, -0.25},
        {2, 800, 600, 1, 0.1},
        {2, 800, 600, 0.2, -0.005},
        {2, 800, 600, 1, 0.1},
        {2, 800, 600, 0.2, -0.005},
        {2, 800, 600, 1, 0.05},
        {2, 800, 600, 1, -0.05},
        {2, 800, 600, 0.05, 1},
        {2, 800, 600, -0.01, 0.2},
        {3, 800, 600, 0.5, -0.07 * 0.5},
    };
    for (int style = 1; style < style_count; ++style) {
        Scene scene;
        build_style_scene(scene, style);
        const auto& want = styles[style];
        EXPECT_EQ(layer_count_of(scene), want.layers) << style;
        for (int slot = 0; slot < want.layers; ++slot) {
            ASSERT_NE(scene.layers[slot], nullptr) << style << " slot " << slot;
            // Only slot 0 has a camera; every effect layer has components.
            EXPECT_EQ(scene.layers[slot]->camera != nullptr, slot == 0) << style << " " << slot;
            if (slot > 0) {
                EXPECT_GT(scene.layers[slot]->leading_components(), 0) << style;
            }
        }
        const Layer& first = *scene.layers[0];
        EXPECT_EQ(first.camera->view_width, want.width) << style;
        EXPECT_EQ(first.camera->view_height, want.height) << style;
        EXPECT_EQ(first.axis_x.clip_max, want.width - 1) << style;
        EXPECT_EQ(first.axis_y.clip_max, want.height - 1) << style;
        ASSERT_NE(first.mixer, nullptr) << style;
        EXPECT_EQ(first.mixer->factor_r, want.mix) << style;
        if (want.moving_mix == 0) {
            EXPECT_EQ(first.moving_mixer, nullptr) << style;
        } else {
            ASSERT_NE(first.moving_mixer, nullptr) << style;
            EXPECT_EQ(first.moving_mixer->factor_r, want.moving_mix) << style;
        }
    }
}

TEST(StyleTable, RippleSmearStylesSplitTheFrameAtTheirBand) {
    const struct {
        int style;
        int32_t band_top, height;
        int32_t mask;
        double band_speed_x;
    } cases[] = {
        {3, 210, 412, 248, 4.1 * -0.3}, {9, 480, 600, 248, 4.1},  {10, 480, 600, 240, 4.1},
        {11, 480, 600, 224, 4.1},       {20, 600, 600, 248, 0.0},
    };
    for (const auto& c : cases) {
        Scene scene;
        build_style_scene(scene, c.style);
        int slot = 1;
        if (c.band_top < c.height) {
            const Layer& band = *scene.layers[slot++];
            EXPECT_EQ(band.axis_y.clip_min, c.band_top) << c.style;
            EXPECT_EQ(band.axis_y.clip_max, c.height - 1) << c.style;
            EXPECT_EQ(band.axis_x.speed, c.band_speed_x) << c.style;
            EXPECT_EQ(band.axis_x.tile, 40) << c.style;
        }
        const Layer& smear = *scene.layers[slot++];
        EXPECT_EQ(smear.axis_y.clip_min, 0) << c.style;
        EXPECT_EQ(smear.axis_y.clip_max, c.band_top - 1) << c.style;
        EXPECT_TRUE(smear.axis_x.keep_low && smear.axis_x.keep_high && smear.axis_y.keep_low &&
                    smear.axis_y.keep_high)
            << c.style;
        EXPECT_EQ(smear.density, 4) << c.style;
        const Layer& posterize = *scene.layers[slot++];
        EXPECT_TRUE(posterize.axis_x.whole && posterize.axis_y.whole) << c.style;
        ASSERT_EQ(kinds_of(posterize), std::vector<ComponentKind>{ComponentKind::BitOp});
        const auto& op = static_cast<const BitOpComponent&>(*posterize.components[0]);
        EXPECT_EQ(op.op, 1) << c.style;
        EXPECT_EQ(op.colour1, static_cast<uint32_t>(c.mask * 0x010101)) << c.style;
        EXPECT_EQ(scene.layers[slot], nullptr) << c.style;
    }
}

TEST(StyleTable, RecipesUseTheComponentsTheirLooksNeed) {
    using K = ComponentKind;
    const struct {
        int style, slot;
        std::vector<K> kinds;
    } cases[] = {
        {1, 3, {K::ColourMap}},
        {2, 3, {K::ColourMap}},
        {4, 3, {K::ColourMap}},
        {5, 3, {K::Move}},
        {8, 2, {K::BitOp}},
        {8, 4, {K::BitOp}},
        {8, 5, {K::ColourMap}},
        {12, 1, {K::Move}},
        {14, 1, {K::Move, K::ShiftedColourMap}},
        {15, 1, {K::Move, K::ShiftedColourMap}},
    };
    for (const auto& c : cases) {
        Scene scene;
        build_style_scene(scene, c.style);
        EXPECT_EQ(kinds_of(*scene.layers[c.slot]), c.kinds) << c.style << " slot " << c.slot;
    }
    // Style 5: the moving crossfade weighs blue twice; the bands crossfade at 0.3.
    Scene five;
    build_style_scene(five, 5);
    EXPECT_EQ(five.layers[0]->moving_mixer->factor_b, -0.1);
    EXPECT_EQ(five.layers[0]->moving_mixer->factor_g, -0.05);
    EXPECT_EQ(five.layers[1]->mixer->factor_r, 0.3);
    EXPECT_EQ(five.layers[1]->axis_x.whole, 1);
    // Style 8: the xor window is flipped in and flipped back with the same mask.
    Scene eight;
    build_style_scene(eight, 8);
    for (int slot : {2, 4}) {
        const auto& op = static_cast<const BitOpComponent&>(*eight.layers[slot]->components[0]);
        EXPECT_EQ(op.op, 4);
        EXPECT_EQ(op.colour1, 0xE0E0E0u);
        EXPECT_EQ(op.from_output, slot == 4 ? 1 : 0);
        EXPECT_EQ(eight.layers[slot]->axis_x.clip_min, 30);
        EXPECT_EQ(eight.layers[slot]->axis_y.clip_max, 340);
    }
    // Styles 12 and 13 drift in opposite directions.
    Scene twelve, thirteen;
    build_style_scene(twelve, 12);
    build_style_scene(thirteen, 13);
    EXPECT_EQ(twelve.layers[1]->axis_y.speed, 9.7);
    EXPECT_EQ(thirteen.layers[1]->axis_y.speed, -9.7);
    EXPECT_EQ(twelve.layers[0]->camera->start_y, 600);
    EXPECT_EQ(thirteen.layers[1]->axis_y.shift_max, 0);
}

TEST_P(StyleTest, RunsOnTinyAndLargePicturesAtAnyZoom) {
    const int style = GetParam();
    const struct {
        int32_t w, h;
        double zoom;
    } cases[] = {{1, 1, 1.0},      {3, 2, 0.1},      {17, 11, 0.05},
                 {300, 200, 0.37}, {1100, 700, 1.0}, {64, 48, 2.5}};
    for (const auto& c : cases) {
        const Picture source = synthetic_picture(c.w, c.h);
        std::unique_ptr<Scene> scene = run_style(style, source, c.zoom, 3);
        ASSERT_NE(scene->output, nullptr);
        if (scene->layers[0]) {
            EXPECT_EQ(scene->output->width, scene->layers[0]->camera->view_width);
        }
        for (size_t i = 0; i < scene->output->pixel_count(); ++i) {
            ASSERT_EQ(scene->output->pixels[i] >> 24, 0u) << "style " << style << " pixel " << i;
        }
        scene->unbind();
    }
}

TEST_P(StyleTest, TwoCopiesOfOneTemplateBoundAlikeShowTheSameFrames) {
    const int style = GetParam();
    const Picture source = synthetic_picture(240, 180);
    Scene tmpl;
    build_style_scene(tmpl, style);
    clock.advance_ms(500);
    Scene a(tmpl, 0.3, 0.3);
    Scene b(tmpl, 0.3, 0.3);
    a.bind_and_renew(&source, 0, true);
    b.bind_and_renew(&source, 0, true);
    for (int frame = 0; frame < 6; ++frame) {
        a.update();
        b.update();
        ASSERT_EQ(frame_hash(*a.output), frame_hash(*b.output))
            << "style " << style << " frame " << frame;
        clock.advance_ms(35);
    }
}

INSTANTIATE_TEST_SUITE_P(AllStyles, StyleTest, ::testing::Range(0, style_count));

// The frames every style makes from a fixed picture on a virtual clock. A change of any effect,
// builder or recipe shows here; when it is meant, the failure prints the new table for
// tests/unit/engine_style_hashes.inc, and the diff of that file shows which styles it touched.
TEST(StyleFrames, MatchTheCheckedInHashes) {
    VirtualClock clock{90'000'000};
    clock.install();
    const Picture source = synthetic_picture(400, 300);
    std::string table;
    bool all_match = true;
    ASSERT_EQ(std::size(golden_hashes), static_cast<size_t>(style_count));
    for (int style = 0; style < style_count; ++style) {
        Scene tmpl;
        build_style_scene(tmpl, style);
        clock.advance_ms(1000);
        Scene scene(tmpl, 0.5, 0.5);
        scene.bind_and_renew(&source, 0, true);
        for (int frame = 0; frame < 12; ++frame) {
            // The mouse moves in the middle and in the last frame, so that the moving crossfades
            // show in the hash (a full crossfade in the next frame would wipe them out).
            if ((frame == 6 || frame == 11) && scene.layers[0]) {
                scene.layers[0]->camera->set_mouse(3, -2);
            }
            scene.update();
            clock.advance_ms(40);
        }
        uint64_t hash = frame_hash(*scene.output);
        char line[64];
        std::snprintf(line, sizeof line, "    {%d, 0x%016llxull},\n", style,
                      static_cast<unsigned long long>(hash));
        table += line;
        EXPECT_EQ(golden_hashes[style].style, style);
        if (golden_hashes[style].hash != hash) all_match = false;
        EXPECT_EQ(golden_hashes[style].hash, hash) << "style " << style;
    }
    if (!all_match) std::printf("New table of frame hashes:\n%s", table.c_str());
}
