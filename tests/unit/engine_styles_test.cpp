/*
 * Checks the scenes that build_style_scene makes for the numbered styles, first as data and then
 * as drawn frames. The table tests build a scene and read its layers, axes, mixers and components
 * without running it. The frame tests build a template, let a virtual clock pass, copy the
 * template at a zoom, bind the copy to a synthetic picture, and then take turns between update and
 * advancing the clock. They compare hashes of the output with checked-in values, or with a second
 * run made under other settings. The installed clock, the worker threads and the switches for wide
 * loops are shared by the process, so they are set before a run and the last two are put back
 * after it.
 */
#include "player/engine/movie_styles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "common/work_pool.h"
#include "platform/core/clock.h"
#include "player/engine/scene_builders.h"
#include "player/picture/cpu_features.h"

namespace {

// A picture with structure everywhere: two gradients and an xor pattern.
Picture synthetic_picture(int32_t w, int32_t h) {
    Picture p(w, h, 0);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // Dividing by w - 1 makes the last column reach exactly 255: at w = 400, x = 399 gives
            // 255 and x = 200 gives 127. A picture one pixel wide divides by 1 instead of 0, and
            // its single column gets 0.
            uint32_t r = static_cast<uint32_t>(x * 255 / (w > 1 ? w - 1 : 1));
            uint32_t g = static_cast<uint32_t>(y * 255 / (h > 1 ? h - 1 : 1));
            // The mask keeps blue within its byte, as x = 40, y = 0 gives 280, which becomes 24.
            // Without it the excess would spill into green when the channels are packed.
            uint32_t b = static_cast<uint32_t>((x ^ y) * 7) & 255;
            p.row(y)[x] = r << 16 | g << 8 | b;
        }
    }
    return p;
}

// Takes in one byte at a time with an exclusive or followed by a multiplication, so the order of
// the pixels counts as well as their values. Changing the start value, the multiplier or the byte
// order makes the checked-in hashes useless.
uint64_t frame_hash(const Picture& p) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            // Bytes are taken by shifting, lowest first, so the hash does not depend on the byte
            // order of the machine: 0x336699 goes in as 0x99, 0x66, 0x33, 0.
            h ^= (v >> (8 * i)) & 255;
            h *= 1099511628211ull;
        }
    };
    // The size goes in before the pixels, so that a 2 × 3 picture and a 3 × 2 one with the same
    // pixel sequence get different hashes.
    mix(static_cast<uint32_t>(p.width));
    mix(static_cast<uint32_t>(p.height));
    for (size_t i = 0; i < p.pixel_count(); ++i)
        mix(p.pixels[i]);
    return h;
}

// One row of the checked-in table. Rows are looked up by position, so style has to equal the row's
// index; the hash test checks that too.
struct StyleHash {
    int style;
    uint64_t hash;
};

// Frame hashes of every style after a fixed run (see StyleFrames.MatchTheCheckedInHashes).
constexpr StyleHash golden_hashes[] = {
#include "engine_style_hashes.inc"
};

// The parameter is the style number. GoogleTest makes a new fixture for each test, so each one
// starts with a new clock at the same time, and SetUp installs it before the body builds a scene.
class StyleTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { clock.install(); }

    // Builds the style's template, copies it at a zoom a second later, binds the copy to source
    // and runs it for `frames` frames of 40 ms, nudging the mouse in the middle of the run.
    std::unique_ptr<Scene> run_style(int style, const Picture& source, double zoom, int frames) {
        // The template is destroyed when this function returns while the copy lives on, so a
        // copied scene must not keep pointers into its template.
        Scene tmpl;
        build_style_scene(tmpl, style);
        clock.advance_ms(1000);
        auto scene = std::make_unique<Scene>(tmpl, zoom, zoom);
        // The scene receives the picture by address, so the caller has to keep source alive for as
        // long as the returned scene stays bound to it.
        scene->bind_and_renew(&source, 0, true);
        for (int frame = 0; frame < frames; ++frame) {
            // Of 3 frames the middle one is frame 1, so the mouse moves just before the second
            // update. The null checks are for style 0, which has no layers.
            if (frame == frames / 2 && scene->layers[0] && scene->layers[0]->camera) {
                scene->layers[0]->camera->set_mouse(3, -2);
            }
            // EXPECT is used because an ASSERT needs a function that returns void. The clock moves
            // on after the update, so frames fall 0, 40 and 80 ms after the binding.
            EXPECT_TRUE(scene->update());
            clock.advance_ms(40);
        }
        return scene;
    }

    VirtualClock clock{50'000'000};
};

// Counts filled slots wherever they lie and does not notice a gap between them, so the callers
// also look at the slots by index.
int layer_count_of(const Scene& scene) {
    int count = 0;
    for (const auto& layer : scene.layers)
        count += layer != nullptr;
    return count;
}

// Lists the kinds in slot order, so that one vector comparison checks the number, the kinds and
// the order of a layer's components.
std::vector<ComponentKind> kinds_of(const Layer& layer) {
    std::vector<ComponentKind> kinds;
    for (int c = 0; c < layer.leading_components(); ++c)
        kinds.push_back(layer.components[c]->kind);
    return kinds;
}

}  // namespace

TEST(StyleTable, OutOfRangeStylesAndStyleZeroLeaveTheSceneEmpty) {
    // The negative values are there because a check against the upper end alone would let them
    // through to the recipes.
    for (int style : {0, 21, 22, 1000, -1, INT32_MIN}) {
        Scene scene;
        build_style_scene(scene, style);
        EXPECT_EQ(layer_count_of(scene), 0) << style;
    }
}

TEST(StyleTable, EveryStyleFramesItsPictureWithACameraInSlotZero) {
    // Indexed by style, with an unused row 0 so that no offset is needed. The factors are compared
    // exactly, so a product such as -0.07 * 0.3 stays a product here: a rounded decimal could
    // differ from it in the last bit.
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
    // The loop runs to style_count, so a new style needs its row in the table above.
    for (int style = 1; style < style_count; ++style) {
        Scene scene;
        build_style_scene(scene, style);
        const auto& want = styles[style];
        // The count includes the camera layer in slot 0, so style 12 with its 2 layers has a
        // single effect layer.
        EXPECT_EQ(layer_count_of(scene), want.layers) << style;
        for (int slot = 0; slot < want.layers; ++slot) {
            // Fatal, because the next lines dereference the slot.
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
        // Clip bounds are inclusive: a view 720 wide ends at column 719.
        EXPECT_EQ(first.axis_x.clip_max, want.width - 1) << style;
        EXPECT_EQ(first.axis_y.clip_max, want.height - 1) << style;
        ASSERT_NE(first.mixer, nullptr) << style;
        EXPECT_EQ(first.mixer->factor_r, want.mix) << style;
        // A 0 in the table means that the mixer must be absent, not that it exists with a factor
        // of 0.
        if (want.moving_mix == 0) {
            EXPECT_EQ(first.moving_mixer, nullptr) << style;
        } else {
            ASSERT_NE(first.moving_mixer, nullptr) << style;
            EXPECT_EQ(first.moving_mixer->factor_r, want.moving_mix) << style;
        }
    }
}

TEST(StyleTable, RippleSmearStylesSplitTheFrameAtTheirBand) {
    // band_top is the first row of the ripple band, and height is one past its last row. In style
    // 20 both are 600, which stands for a recipe without a band.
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
        // slot walks through the effect layers as they are found. With a band it visits 1, 2 and 3
        // and ends at 4; in style 20 the smear is already in slot 1 and the walk ends at 3.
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
        // The smear stops one row above the band: for style 3 it covers rows 0 to 209 and the band
        // 210 to 411, with neither overlap nor gap.
        EXPECT_EQ(smear.axis_y.clip_max, c.band_top - 1) << c.style;
        EXPECT_TRUE(smear.axis_x.keep_low && smear.axis_x.keep_high && smear.axis_y.keep_low &&
                    smear.axis_y.keep_high)
            << c.style;
        EXPECT_EQ(smear.density, 4) << c.style;
        const Layer& posterize = *scene.layers[slot++];
        EXPECT_TRUE(posterize.axis_x.whole && posterize.axis_y.whole) << c.style;
        ASSERT_EQ(kinds_of(posterize), std::vector<ComponentKind>{ComponentKind::BitOp});
        // The downcast relies on the kind check just above, which ends the test if the component
        // is something else.
        const auto& op = static_cast<const BitOpComponent&>(*posterize.components[0]);
        EXPECT_EQ(op.op, 1) << c.style;
        // The multiplication copies the mask into all three channels: 248 is 0xF8 and becomes
        // 0xF8F8F8. A mask of at most 255 cannot carry into the next channel.
        EXPECT_EQ(op.colour1, static_cast<uint32_t>(c.mask * 0x010101)) << c.style;
        // The slot after the last expected layer has to be empty, which catches a recipe that adds
        // a layer at the end.
        EXPECT_EQ(scene.layers[slot], nullptr) << c.style;
    }
}

TEST(StyleTable, RecipesUseTheComponentsTheirLooksNeed) {
    using K = ComponentKind;
    // Only chosen slots are listed here; EveryLayerHasTheGeometryOfItsRecipe goes through the
    // components of all effect layers.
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
    // An exclusive or undoes itself when repeated with the same mask: 0x50 becomes 0xB0 with 0xE0,
    // and then 0x50 again. Mask and window must therefore agree in both slots, while from_output
    // differs.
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
    // The vertical range is not a mirror image of style 12's: -2 to 4 turned round would be -4 to
    // 2, but style 13 has -4 to 0.
    EXPECT_EQ(thirteen.layers[1]->axis_y.shift_max, 0);
}

TEST_P(StyleTest, RunsOnTinyAndLargePicturesAtAnyZoom) {
    const int style = GetParam();
    // The pictures go down to a single pixel and the zooms from 0.05 to 2.5, so a view of 800
    // columns shrinks to about 40 or grows to 2000. Picture and view sizes are unrelated on
    // purpose.
    const struct {
        int32_t w, h;
        double zoom;
    } cases[] = {{1, 1, 1.0},      {3, 2, 0.1},      {17, 11, 0.05},
                 {300, 200, 0.37}, {1100, 700, 1.0}, {64, 48, 2.5}};
    for (const auto& c : cases) {
        const Picture source = synthetic_picture(c.w, c.h);
        std::unique_ptr<Scene> scene = run_style(style, source, c.zoom, 3);
        ASSERT_NE(scene->output, nullptr);
        // Style 0 has no camera to compare with, but it must still have an output picture, as
        // checked above.
        if (scene->layers[0]) {
            EXPECT_EQ(scene->output->width, scene->layers[0]->camera->view_width);
        }
        for (size_t i = 0; i < scene->output->pixel_count(); ++i) {
            // Colours use the low 24 bits, so a set bit in the top byte means that the arithmetic
            // of a channel ran over. The check is fatal so that a bad frame reports one pixel and
            // not thousands.
            ASSERT_EQ(scene->output->pixels[i] >> 24, 0u) << "style " << style << " pixel " << i;
        }
        // source ends with this turn of the loop, so the scene lets go of it while the picture
        // still exists.
        scene->unbind();
    }
}

TEST_P(StyleTest, TwoCopiesOfOneTemplateBoundAlikeShowTheSameFrames) {
    const int style = GetParam();
    const Picture source = synthetic_picture(240, 180);
    // Both copies come from one template and are updated in turn, a then b. State that they
    // shared, such as a common source of random shifts, would be used up by one copy and make the
    // other differ.
    Scene tmpl;
    build_style_scene(tmpl, style);
    clock.advance_ms(500);
    Scene a(tmpl, 0.3, 0.3);
    Scene b(tmpl, 0.3, 0.3);
    // The clock must not move between the two bindings, nor between the two updates of a frame, or
    // the copies would run at different times.
    a.bind_and_renew(&source, 0, true);
    b.bind_and_renew(&source, 0, true);
    for (int frame = 0; frame < 6; ++frame) {
        a.update();
        b.update();
        // Fatal, so that the first frame that differs is the one reported; later frames may build
        // on it.
        ASSERT_EQ(frame_hash(*a.output), frame_hash(*b.output))
            << "style " << style << " frame " << frame;
        clock.advance_ms(35);
    }
}

// The range leaves out its end, so it covers style 0 up to style_count - 1. Style 0 is why the
// shared code tests for missing layers.
INSTANTIATE_TEST_SUITE_P(AllStyles, StyleTest, ::testing::Range(0, style_count));

// The frames every style makes from a fixed picture on a virtual clock. A change of any effect,
// builder or recipe shows here; when it is meant, the failure prints the new table for
// tests/unit/engine_style_hashes.inc, and the diff of that file shows which styles it touched.
// Long enough for the tasks of a frame to come together on a busy machine, so that the frames
// are drawn in bands and not on the calling thread alone.
constexpr std::chrono::microseconds patient{10'000'000};
// Pixels per band few enough for bands on the small pictures of the tests.
constexpr int64_t small_bands = 2048;

TEST(StyleFrames, MatchTheCheckedInHashes) {
    VirtualClock clock{90'000'000};
    clock.install();
    set_work_threads(4, patient, small_bands);
    const Picture source = synthetic_picture(400, 300);
    std::string table;
    bool all_match = true;
    // Fatal, because the loop indexes golden_hashes by style. Adding a style fails here until the
    // table has a row for it.
    ASSERT_EQ(std::size(golden_hashes), static_cast<size_t>(style_count));
    for (int style = 0; style < style_count; ++style) {
        // The clock runs on from one style to the next, by 1000 + 12 × 40 = 1480 ms each, so style
        // 3 is built 4440 ms after the start. A style put in before others shifts the time at
        // which those are built.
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
        // Each row is a ready-made initialiser with the hash padded to 16 digits. With a two-digit
        // style it takes 33 characters and the terminator, well within the 64. The cast matches
        // %llx on platforms where uint64_t is unsigned long.
        std::snprintf(line, sizeof line, "    {%d, 0x%016llxull},\n", style,
                      static_cast<unsigned long long>(hash));
        // Rows are collected for matching styles too, so that the printed table can replace the
        // whole include file. The checks below are not fatal for the same reason: the loop has to
        // reach the last style.
        table += line;
        EXPECT_EQ(golden_hashes[style].style, style);
        if (golden_hashes[style].hash != hash) all_match = false;
        EXPECT_EQ(golden_hashes[style].hash, hash) << "style " << style;
    }
    if (!all_match) std::printf("New table of frame hashes:\n%s", table.c_str());
    // The thread count outlives this test, so the default is restored for the tests that follow in
    // the same process.
    set_work_threads(default_work_threads());
}

namespace {

// Hashes of 16 frames of a style at 333 × 217, an odd size where bands, tiles and steps of
// eight pixels end anywhere, with a camera move and a long step among them.
std::vector<uint64_t> odd_size_frames(const Picture& source, int style) {
    // A clock of its own with a fixed start gives every call the same timeline. Two calls with
    // equal arguments then differ only in the settings that the caller changed between them, which
    // is what the two comparison tests rely on.
    VirtualClock clock{70'000'000};
    clock.install();
    Scene tmpl;
    build_style_scene(tmpl, style);
    clock.advance_ms(1000);
    // The factors turn a view of 800 × 600 into 333 × 217. Styles with a smaller view come out
    // smaller still: 720 × 540 in style 1 becomes about 300 × 195.
    Scene scene(tmpl, 333.0 / 800, 217.0 / 600);
    scene.bind_and_renew(&source, 0, true);
    std::vector<uint64_t> hashes;
    for (int frame = 0; frame < 16; ++frame) {
        // Set before the update, so that the nudge already counts in frame 5.
        if (frame == 5 && scene.layers[0]) scene.layers[0]->camera->set_mouse(7, -4);
        scene.update();
        hashes.push_back(frame_hash(*scene.output));
        // The long step comes after frame 9, so frame 10 is drawn 700 ms later and the scene has
        // to catch up in one update.
        clock.advance_ms(frame == 9 ? 700 : 40);
    }
    return hashes;
}

}  // namespace

// The frames of every style in bands over several threads are those of one thread, frame by
// frame, at an odd size where bands and tiles meet anywhere.
TEST(StyleFrames, ThreadedFramesEqualSingleThreadedOnes) {
    const Picture source = synthetic_picture(333, 217);
    auto frames_of = [&](int style, int threads) {
        // Set before the scene is made, so that the whole run uses this number of threads. The
        // long wait and the small bands apply to the single-threaded run as well, which leaves the
        // thread count as the only difference.
        set_work_threads(threads, patient, small_bands);
        return odd_size_frames(source, style);
    };
    for (int style = 1; style < style_count; ++style) {
        const std::vector<uint64_t> single = frames_of(style, 1);
        // A full frame has 333 × 217 = 72,261 pixels, about 35 times small_bands, which leaves
        // room for eight bands. Its 217 rows divide evenly by neither 3 nor 8.
        for (int threads : {3, 8}) {
            const std::vector<uint64_t> banded = frames_of(style, threads);
            for (size_t frame = 0; frame < single.size(); ++frame)
                EXPECT_EQ(banded[frame], single[frame])
                    << "style " << style << ", " << threads << " threads, frame " << frame;
        }
    }
    // The checks in the loop are not fatal, so a mismatch still gets here and the default is
    // restored.
    set_work_threads(default_work_threads());
}

// The loops built for AVX2, and for AVX-512 where the processor has it, give the frames of the
// baseline ones, for every style, frame by frame, at an odd size where rows end anywhere in a
// step of sixteen pixels.
TEST(StyleFrames, WideLoopFramesEqualBaselineOnes) {
    // Skips before the switches are touched, so there is nothing to put back.
    if (!processor_has_avx2()) GTEST_SKIP() << "this processor runs only the baseline loops";
    const Picture source = synthetic_picture(333, 217);
    auto frames_of = [&](int style, bool avx2, bool avx512) {
        // These functions return references to switches shared by the process. Both are set on
        // every run, because a value left from the run before would choose the wrong loops.
        avx2_builds_allowed() = avx2;
        avx512_builds_allowed() = avx512;
        return odd_size_frames(source, style);
    };
    for (int style = 1; style < style_count; ++style) {
        const std::vector<uint64_t> baseline = frames_of(style, false, false);
        const std::vector<uint64_t> avx2 = frames_of(style, true, false);
        // Only AVX2 was tested for above, so this run depends on the loops checking for AVX-512
        // themselves: the switch permits them and does not force them.
        const std::vector<uint64_t> widest = frames_of(style, true, true);
        for (size_t frame = 0; frame < baseline.size(); ++frame) {
            EXPECT_EQ(avx2[frame], baseline[frame]) << "style " << style << ", frame " << frame;
            EXPECT_EQ(widest[frame], baseline[frame])
                << "style " << style << ", frame " << frame << " (AVX-512)";
        }
    }
    // Both switches end up on, whatever the last run used, so that later tests are not held to the
    // baseline loops.
    avx2_builds_allowed() = true;
    avx512_builds_allowed() = true;
}

namespace {

// One expected component of an effect layer: Move (from_output, swap, mode), ColourMap
// (from_output, offset, slope, shifted) or BitOp (from_output, op, grey).
struct WantComponent {
    char kind;  // 'M', 'C' or 'B'
    int32_t from_output;
    double a, b;  // Move: swap, mode; ColourMap: offset, slope; BitOp: op, grey
    int32_t shifted;
};
// The integers travel as doubles, which hold every int32_t exactly, so the cast back in
// expect_component returns the same number.
WantComponent want_move(int32_t f, int32_t swap, int32_t mode) {
    return {'M', f, double(swap), double(mode), 0};
}
// One offset and one slope serve all three channels. A nonzero shifted also changes the expected
// kind from ColourMap to ShiftedColourMap.
WantComponent want_map(int32_t f, double offset, double slope, int32_t shifted) {
    return {'C', f, offset, slope, shifted};
}
WantComponent want_bit_op(int32_t f, int32_t op, int32_t grey) {
    return {'B', f, double(op), double(grey), 0};
}

// One bit each, so that they can be combined: low_y | high_y is 10 and whole_x | whole_y is 48.
// The low and high bits stand for keep_low and keep_high of an axis.
enum : unsigned { low_x = 1, low_y = 2, high_x = 4, high_y = 8, whole_x = 16, whole_y = 32 };

// Filled in by position, so the order of the fields matters: the area lists both minimum corners
// first, while the shifts give the whole range of x and then that of y. Area and shift bounds are
// inclusive. Swapping two numbers still compiles and shows only as a failed comparison.
struct WantLayer {
    int slot;
    std::vector<WantComponent> components;
    int32_t x0, y0, x1, y1;
    unsigned flags;
    double density, tile_w, tile_h, speed_x, speed_y;
    int32_t shift_min_x, shift_max_x, shift_min_y, shift_max_y;
    double mix;  // grey crossfade of the layer's mixer; 0 for none
};

// The shared layers, written out from their descriptions.
WantLayer shimmer(int slot, int32_t w, int32_t h) {
    // w and h are sizes counted from the top left corner, so shimmer(4, 800, 253) covers rows 0 to
    // 252. The vertical shift runs from 1 to 1 and is therefore constant.
    return {slot, {want_move(1, 1, 1)}, 0, 0, w - 1, h - 1, 0, 0.5, 2, 0, 1.4, -0.8, -2, 2, 1, 1,
            0};
}
WantLayer ripple(int slot, int32_t w, int32_t h, int32_t top, double b) {
    // b scales both speeds, and a negative one turns the motion round: -0.3 gives about -1.23
    // across and -2.91 down. The band runs from row top to the last row of the view.
    return {slot,    {want_move(1, 0, 0)},
            0,       top,
            w - 1,   h - 1,
            0,       1,
            40,      5,
            4.1 * b, 9.7 * b,
            -2,      2,
            -2,      2,
            0};
}
WantLayer smear(int slot, int32_t x0, int32_t y0, int32_t x1, int32_t y1, double b) {
    // Unlike shimmer and ripple this takes inclusive corners, not a size. b changes only the
    // horizontal speed; the vertical one stays at -19.3.
    return {slot,
            {want_move(1, 0, 1)},
            x0,
            y0,
            x1,
            y1,
            low_x | low_y | high_x | high_y,
            4,
            30,
            30,
            5.1 * b,
            -19.3,
            -4,
            4,
            -4,
            4,
            0};
}
WantLayer rain(int slot, int32_t x0, int32_t y0, int32_t x1, int32_t y1, double d, double o,
               double k) {
    // d is the density, o the offset and k the slope of the colour map. The shift ranges are all
    // zero, so only the area, the speeds and the map shape this layer.
    return {slot, {want_map(1, o, k, 0)}, x0, y0, x1, y1, 0, d, 0, 4, -5.1, 30, 0, 0, 0, 0, 0};
}
WantLayer posterize(int slot, int32_t w, int32_t h, int32_t g) {
    // Covers the whole view with both whole flags set and leaves tile sizes, speeds and shifts at
    // zero. g is repeated in all three channels when it is compared.
    return {slot,
            {want_bit_op(1, 1, g)},
            0,
            0,
            w - 1,
            h - 1,
            whole_x | whole_y,
            1,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0};
}

// The camera layer in slot 0.
struct WantCamera {
    int32_t start_x, start_y, min_x, max_x, min_y, max_y, dir_x, dir_y;
    double mouse_x, mouse_y, speed_x, speed_y;
    MixFactors moving;  // all 0: no moving mixer
};
WantCamera fixed_at(int32_t x, int32_t y, double moving) {
    // Start, minimum and maximum coincide, and direction, mouse factors and speeds are zero, so
    // the camera has nowhere to go. The only choice left is the grey factor of the moving mixer.
    return {x, y, x, x, y, y, 0, 0, 0, 0, 0, 0, grey_mix(moving)};
}

// layers holds the effect layers only. The camera layer is described apart, so a built scene has
// one layer more than this list.
struct WantStyle {
    int style;
    WantCamera camera;
    std::vector<WantLayer> layers;
};

std::vector<WantStyle> styles_as_described() {
    // Covers styles 1 to 20; style 0 is left out because it has nothing to describe. Recipes that
    // differ in a few numbers are made in loops, so a change there reaches several styles.
    std::vector<WantStyle> s;
    s.push_back(
        {1,
         fixed_at(0, 0, 0.1),
         {{1, {want_move(0, 1, 0)}, 0, 333, 719, 539, 0, 0.5, 2, 0, 2, 0, -10, 10, 0, 10, 0},
          {2, {want_move(1, 1, 1)}, 0, 0, 719, 327, 0, 2, 8, 4, -4, -1, -1, 1, -1, 1, 0},
          {3, {want_map(1, -0.5, 1.015, 0)}, 0, 0, 719, 326, 0, 2, 30, 6, -4, -1, 0, 0, 0, 0, 0}}});
    s.push_back({2,
                 fixed_at(0, 0, -0.05),
                 {{1, {want_move(1, 0, 0)}, 0, 211, 731, 548, 0, 0.5, 1, 0, 3, 0, -6, 6, -6, 6, 0},
                  {2, {want_move(1, 0, 1)}, 0, 211, 731, 548, 0, 1, 40, 1, 0, 3, -1, 2, 0, 1, 0},
                  {3,
                   {want_map(1, 1, 1, 0)},
                   0,
                   170,
                   731,
                   206,
                   low_y | high_y,
                   3,
                   30,
                   1,
                   6,
                   -0.5,
                   0,
                   0,
                   0,
                   0,
                   0},
                  {4, {want_move(1, 1, 1)}, 0, 0, 731, 207, 0, 0.5, 2, 2, 4, -4, -4, 4, 0, 1, 0}}});
    s.push_back({3,
                 fixed_at(0, 0, -0.07 * 0.3),
                 {ripple(1, 550, 412, 210, -0.3), smear(2, 0, 0, 549, 209, 1.0),
                  posterize(3, 550, 412, 248)}});
    // Makes styles 4 and 5, which share their two bands but differ in camera speed, mouse factor,
    // moving mixer and crossfade.
    for (int variant = 0; variant < 2; ++variant) {
        const double band_mix = variant == 0 ? 0 : 0.3;
        WantStyle pan{
            4 + variant,
            {0, -10, -110, 810, -10, -10, 1, 0, variant == 0 ? 1.0 : 0.0, 0,
             variant == 0 ? 10.0 : 1.0, 0, variant == 0 ? no_mix : MixFactors{-0.05, -0.05, -0.1}},
            {{1,
              {want_move(0, 1, 1)},
              0,
              263,
              799,
              599,
              whole_x,
              1,
              0,
              1,
              0,
              1,
              -4,
              4,
              0,
              3,
              band_mix},
             {2,
              {want_move(0, 1, 0)},
              0,
              254,
              799,
              348,
              0,
              0.5,
              0,
              0,
              1,
              0,
              -6,
              6,
              0,
              0,
              band_mix}}};
        if (variant == 0) {
            // Only style 4 has this colour map. It takes slot 3 and pushes the shimmer to slot 4,
            // while in style 5 the shimmer itself is in slot 3.
            pan.layers.push_back({3,
                                  {want_map(1, -0.5, 1.03, 0)},
                                  0,
                                  217,
                                  799,
                                  248,
                                  low_y | high_y,
                                  3,
                                  6,
                                  1,
                                  4.1,
                                  -0.5,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0});
            pan.layers.push_back(shimmer(4, 800, 253));
        } else {
            pan.layers.push_back(shimmer(3, 800, 253));
        }
        s.push_back(pan);
    }
    s.push_back(
        {6,
         {40, -70, 0, 1600, -70, -70, 0, 0, 1, 0, 10, 0, grey_mix(0.7)},
         {{1, {want_move(0, 0, 0)}, 0, 298, 799, 480, 0, 2, 20, 5, 2.05, 4.85, -4, 4, 0, 1, 0},
          {2, {want_move(0, 1, 0)}, 0, 289, 799, 378, 0, 0.2, 0, 0, 1.1, 1.9, 1, 1, 0, 0, 0},
          shimmer(3, 800, 288)}});
    s.push_back({7,
                 fixed_at(720, 20, -0.05),
                 {ripple(1, 800, 600, 480, 1.0), smear(2, 0, 0, 330, 360, -1.0),
                  rain(3, 0, 0, 799, 599, 0.5, -8, 1.06)}});
    const WantLayer xor_in{2,
                           {want_bit_op(0, 4, 224)},
                           30,
                           115,
                           310,
                           340,
                           whole_x | whole_y,
                           1,
                           0,
                           0,
                           0,
                           0,
                           0,
                           0,
                           0,
                           0,
                           0};
    // Copying the first window keeps the area identical, so the second flip meets exactly the
    // pixels of the first. The smear between them in slot 3 has the same corners, 30, 115 to 310,
    // 340.
    WantLayer xor_back = xor_in;
    xor_back.slot = 4;
    xor_back.components = {want_bit_op(1, 4, 224)};
    s.push_back({8,
                 fixed_at(720, 20, 0.5),
                 {ripple(1, 800, 600, 480, 1.0), xor_in, smear(3, 30, 115, 310, 340, -1.0),
                  xor_back, rain(5, 0, 0, 799, 599, 0.8, -12, 1.05)}});
    // Styles 9 to 11 pair these masks with the moving factors below by index. In binary the masks
    // end in three, four and five zero bits.
    const int32_t masks[] = {248, 240, 224};
    const double moving[] = {-0.07, -0.125, -0.25};
    for (int variant = 0; variant < 3; ++variant) {
        s.push_back({9 + variant,
                     fixed_at(720, 20, moving[variant]),
                     {ripple(1, 800, 600, 480, 1.0), smear(2, 0, 0, 799, 479, 1.0),
                      posterize(3, 800, 600, masks[variant])}});
    }
    for (int variant = 0; variant < 4; ++variant) {
        // Styles 12 and 14 move one way and 13 and 15 the other, each with its own camera start
        // and shift ranges.
        const bool even = variant % 2 == 0;
        WantLayer blocks = even ? WantLayer{1,   {want_move(1, 0, 0)},
                                            0,   0,
                                            799, 599,
                                            0,   2,
                                            40,  10,
                                            4.1, 9.7,
                                            -2,  4,
                                            -2,  4,
                                            0}
                                : WantLayer{1,    {want_move(1, 0, 0)},
                                            0,    0,
                                            799,  599,
                                            0,    2,
                                            40,   10,
                                            -4.1, -9.7,
                                            -4,   2,
                                            -4,   0,
                                            0};
        // Styles 14 and 15 get the map as a second component of the same layer, not as a layer of
        // its own, so their scenes still count two layers.
        if (variant >= 2) blocks.components.push_back(want_map(1, -4, 1.01, 1));
        s.push_back(
            {12 + variant, even ? fixed_at(0, 600, 0.1) : fixed_at(0, 0, -0.005), {blocks}});
    }
    const double jitter_moving[] = {0.05, -0.05, 1, 0.2};
    // Styles 16 to 19 share one effect layer and one camera position and differ only in the moving
    // factor.
    for (int variant = 0; variant < 4; ++variant) {
        s.push_back(
            {16 + variant,
             fixed_at(800, 0, jitter_moving[variant]),
             {{1, {want_move(1, 0, 0)}, 0, 0, 799, 599, 0, 1, 4, 2, 0.5, -4.7, -4, 4, -4, 4, 0}}});
    }
    // The smear covers all 600 rows, so there is no ripple band and the posterize layer moves up
    // to slot 2.
    s.push_back({20,
                 fixed_at(0, 0, -0.07 * 0.5),
                 {smear(1, 0, 0, 799, 599, 1.0), posterize(2, 800, 600, 248)}});
    return s;
}

// The kind is checked by a fatal assertion before each downcast. Such a failure leaves only this
// function, so the caller goes on with the next component. where names the style and slot in the
// messages.
void expect_component(const Component& got, const WantComponent& want, const std::string& where) {
    switch (want.kind) {
        case 'M': {
            ASSERT_EQ(got.kind, ComponentKind::Move) << where;
            const auto& move = static_cast<const MoveComponent&>(got);
            EXPECT_EQ(move.from_output, want.from_output) << where;
            EXPECT_EQ(move.swap, int32_t(want.a)) << where;
            EXPECT_EQ(move.mode, int32_t(want.b)) << where;
            break;
        }
        case 'C': {
            // Both map kinds are read through the same class, so the kind has to be checked apart
            // from the tables.
            ASSERT_EQ(got.kind,
                      want.shifted ? ComponentKind::ShiftedColourMap : ComponentKind::ColourMap)
                << where;
            const auto& map = static_cast<const ColourMapComponent&>(got);
            EXPECT_EQ(map.from_output, want.from_output) << where;
            // The component is compared by its finished tables, against one built here from the
            // expected offset and slope. Both pass through the same constructor, so this checks
            // the numbers of the recipe; the table arithmetic itself shows in the frame hashes.
            const ColourMapComponent expected(want.from_output, want.a, want.a, want.a, want.b,
                                              want.b, want.b, uint8_t(want.shifted));
            EXPECT_TRUE(std::equal(std::begin(map.red_table), std::end(map.red_table),
                                   std::begin(expected.red_table)) &&
                        std::equal(std::begin(map.gb_table), std::end(map.gb_table),
                                   std::begin(expected.gb_table)))
                << where << ": offset " << want.a << ", slope " << want.b;
            break;
        }
        default: {
            // Takes 'B' and any other letter, which then fails unless the component really is a
            // BitOp.
            ASSERT_EQ(got.kind, ComponentKind::BitOp) << where;
            const auto& op = static_cast<const BitOpComponent&>(got);
            EXPECT_EQ(op.from_output, want.from_output) << where;
            EXPECT_EQ(op.op, int32_t(want.a)) << where;
            EXPECT_EQ(op.colour1, uint32_t(want.b) * 0x010101u) << where;
            EXPECT_EQ(op.colour2, 0u) << where;
            break;
        }
    }
}

void expect_mixer(const ColourMixer* mixer, MixFactors want, const std::string& where) {
    // No factor set means that the layer must have no mixer at all, and the return keeps the null
    // pointer from being read below.
    if (!want.any()) {
        EXPECT_EQ(mixer, nullptr) << where;
        return;
    }
    ASSERT_NE(mixer, nullptr) << where;
    EXPECT_EQ(mixer->factor_r, want.r) << where;
    EXPECT_EQ(mixer->factor_g, want.g) << where;
    EXPECT_EQ(mixer->factor_b, want.b) << where;
}

}  // namespace

// Every number of every recipe, held against the recipes as they are described: camera start,
// range, direction and motion, and for each effect layer its components, area and flags,
// density, tile size, speed, shift ranges and crossfade.
TEST(StyleTable, EveryLayerHasTheGeometryOfItsRecipe) {
    for (const WantStyle& want : styles_as_described()) {
        Scene scene;
        build_style_scene(scene, want.style);
        const std::string style = "style " + std::to_string(want.style);
        // Together with the null checks on the slots below, an equal count leaves no room for a
        // layer that the description does not mention. The 1 is the camera layer.
        ASSERT_EQ(layer_count_of(scene), int(want.layers.size()) + 1) << style;

        const Camera& camera = *scene.layers[0]->camera;
        const WantCamera& c = want.camera;
        EXPECT_EQ(camera.start_x, c.start_x) << style;
        EXPECT_EQ(camera.start_y, c.start_y) << style;
        EXPECT_EQ(camera.min_x, c.min_x) << style;
        EXPECT_EQ(camera.max_x, c.max_x) << style;
        EXPECT_EQ(camera.min_y, c.min_y) << style;
        EXPECT_EQ(camera.max_y, c.max_y) << style;
        EXPECT_EQ(camera.dir_x, c.dir_x) << style;
        EXPECT_EQ(camera.dir_y, c.dir_y) << style;
        EXPECT_EQ(camera.mouse_factor_x, c.mouse_x) << style;
        EXPECT_EQ(camera.mouse_factor_y, c.mouse_y) << style;
        EXPECT_EQ(camera.speed_x, c.speed_x) << style;
        EXPECT_EQ(camera.speed_y, c.speed_y) << style;
        EXPECT_EQ(scene.layers[0]->leading_components(), 0) << style;
        expect_mixer(scene.layers[0]->moving_mixer.get(), c.moving, style + " moving mixer");

        for (const WantLayer& w : want.layers) {
            const std::string where = style + " slot " + std::to_string(w.slot);
            ASSERT_NE(scene.layers[w.slot], nullptr) << where;
            const Layer& layer = *scene.layers[w.slot];
            EXPECT_EQ(layer.camera, nullptr) << where;
            // Fatal, because the loop indexes the layer's components by the length of the expected
            // list.
            ASSERT_EQ(layer.leading_components(), int(w.components.size())) << where;
            for (size_t k = 0; k < w.components.size(); ++k)
                expect_component(*layer.components[k], w.components[k], where);

            const Axis& x = layer.axis_x;
            const Axis& y = layer.axis_y;
            EXPECT_EQ(x.clip_min, w.x0) << where;
            EXPECT_EQ(y.clip_min, w.y0) << where;
            EXPECT_EQ(x.clip_max, w.x1) << where;
            EXPECT_EQ(y.clip_max, w.y1) << where;
            // A masked flag has the value of its bit, 8 for high_y, so it is turned into 0 or 1
            // before it is compared with the axis field.
            EXPECT_EQ(x.keep_low, (w.flags & low_x) ? 1 : 0) << where;
            EXPECT_EQ(y.keep_low, (w.flags & low_y) ? 1 : 0) << where;
            EXPECT_EQ(x.keep_high, (w.flags & high_x) ? 1 : 0) << where;
            EXPECT_EQ(y.keep_high, (w.flags & high_y) ? 1 : 0) << where;
            EXPECT_EQ(x.whole, (w.flags & whole_x) ? 1 : 0) << where;
            EXPECT_EQ(y.whole, (w.flags & whole_y) ? 1 : 0) << where;
            EXPECT_EQ(layer.density, w.density) << where;
            EXPECT_EQ(x.tile_size, w.tile_w) << where;
            EXPECT_EQ(y.tile_size, w.tile_h) << where;
            EXPECT_EQ(x.speed, w.speed_x) << where;
            EXPECT_EQ(y.speed, w.speed_y) << where;
            EXPECT_EQ(x.shift_min, w.shift_min_x) << where;
            EXPECT_EQ(x.shift_max, w.shift_max_x) << where;
            EXPECT_EQ(y.shift_min, w.shift_min_y) << where;
            EXPECT_EQ(y.shift_max, w.shift_max_y) << where;
            expect_mixer(layer.mixer.get(), grey_mix(w.mix), where);
            // Moving mixers belong to the camera layer alone; an effect layer may have a plain
            // crossfade at most.
            EXPECT_EQ(layer.moving_mixer, nullptr) << where;
        }
    }
}
