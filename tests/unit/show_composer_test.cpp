/*
 * Checks how a movie picture becomes a frame: it is cropped by movie number and size class,
 * scaled, recoloured, dithered for the display depth, then drawn by the style's scene with the
 * emblem on top. Most tests set global settings, call prepare_source or compose_frame, and read
 * the outcome from the show state, which also holds caches, the emblem's cycle and the cameras.
 * The fixture resets that state and installs a virtual clock, so time moves only when a test
 * advances it. Expected pictures are rebuilt with the lower-level colour calls and compared byte
 * for byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/core/clock.h"
#include "player/data/data_state.h"
#include "player/data/libraries.h"
#include "player/data/movie.h"
#include "player/data/playlist.h"
#include "player/data/settings.h"
#include "player/engine/colour_mixer.h"
#include "player/engine/colour_steps.h"
#include "player/show/frame_composer.h"
#include "player/startup/startup_state.h"
#include "tests/support/temp_folder.h"

namespace {

uint32_t rgb(int r, int g, int b) {
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// A picture with something in it everywhere, so that moving tiles show.
std::unique_ptr<Picture> gradient(int32_t width, int32_t height) {
    auto p = std::make_unique<Picture>(width, height, 0);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Red grows with x and green with y, while the xor in blue changes from pixel to
            // pixel, so even a shift by one pixel alters the picture's hash.
            p->row(y)[x] = rgb(x * 255 / width, y * 255 / height, (x ^ y) & 0xFF);
        }
    }
    return p;
}

uint64_t hash_of(const Picture& p) {
    uint64_t h = 1469598103934665603ull;
    // Folds the pixels in one after the other, so their order counts as well as their values.
    // Width and height do not enter the hash.
    for (size_t i = 0; i < p.pixel_count(); ++i)
        h = (h ^ p.pixels[i]) * 1099511628211ull;
    return h;
}

// Every test starts like a fresh program on a virtual clock.
class Composer : public ::testing::Test {
  protected:
    void SetUp() override {
        clock.install();
        show::state() = show::ShowState{};
        data::state().settings = start_settings();
        // Mode 0 keeps the original colours, so tests can compare source pixels directly with the
        // movie picture unless they choose another mode.
        data::state().settings.color_source_mode = 0;
        data::state().live_screensize_index = 13;
        startup::state().display_bpp = 32;
        startup::state().start_mode = StartMode::SaverShow;
        startup::state().read_cursor_position = nullptr;
        data::state().movie_number = 3;
        data::state().movie_style = 0;
        data::state().movie_picture = gradient(720, 540);
        data::state().emblem_picture.reset();
    }
    void TearDown() override {
        show::state() = show::ShowState{};
        data::state().movie_picture.reset();
        data::state().emblem_picture.reset();
        // The hook may still point at a test's own lambda; clearing it keeps a later test from
        // reading that cursor.
        startup::state().read_cursor_position = nullptr;
    }
    VirtualClock clock{1'000'000};
};

}  // namespace

TEST_F(Composer, SizeClassesAndCrops) {
    struct Case {
        int32_t width, height, movie, size_class, left, right, top, bottom;
    };
    // The first four rows sit on the class limits: 440 × 330 is still class 0 and 880 × 660 still
    // class 1, and one pixel more in one direction moves up a class. Margins scale with the class
    // factor and halves round up: movie 2 has 38, 34, 16, 28 at factor 2, a quarter of that at
    // factor 0.5 is 9.5, 8.5, 4, 7, and the row expects 10, 9, 4, 7.
    const Case cases[] = {
        {440, 330, 3, 0, 0, 0, 0, 0},   {441, 330, 3, 1, 0, 0, 0, 0},
        {880, 660, 1, 1, 15, 10, 5, 5}, {880, 661, 2, 2, 38, 34, 16, 28},
        {400, 300, 2, 0, 10, 9, 4, 7},  {1000, 700, 4, 2, 46, 10, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " movie " << c.movie);
        data::state().movie_number = c.movie;
        CropMargins m;
        double k = movie_crop(c.width, c.height, &m);
        EXPECT_EQ(show::state().size_class, c.size_class);
        EXPECT_DOUBLE_EQ(k, c.size_class == 0 ? 0.5 : c.size_class == 1 ? 1.0 : 2.0);
        EXPECT_EQ(m.left, c.left);
        EXPECT_EQ(m.right, c.right);
        EXPECT_EQ(m.top, c.top);
        EXPECT_EQ(m.bottom, c.bottom);
    }
}

TEST_F(Composer, FrameIsFittedButNeverEnlarged) {
    struct Case {
        int32_t index, window_width, window_height, width, height;
    };
    // The frame keeps its 4:3 shape inside the window: 300 wide gives 300 × 3 / 4 = 225 high
    // although 1000 are free. Index 9 stays at 200 × 150 in a large window, and a 1 × 1 window
    // still yields one pixel rather than zero.
    const Case cases[] = {
        {13, 1024, 768, 720, 540}, {11, 640, 480, 640, 480},  {9, 1024, 768, 200, 150},
        {99, 1024, 768, 720, 540}, {11, 300, 1000, 300, 225}, {0, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        data::state().live_screensize_index = c.index;
        fit_frame_size(c.window_width, c.window_height);
        EXPECT_EQ(show::state().frame_width, c.width);
        EXPECT_EQ(show::state().frame_height, c.height);
        if (c.index == 99)
            EXPECT_EQ(data::state().live_screensize_index, 13) << "brought back into the table";
    }
}

TEST_F(Composer, EmptyStyleShowsTheCroppedSource) {
    data::state().movie_number = 1;  // cropped by 15, 10, 5, 5
    Picture* frame = nullptr;
    ASSERT_TRUE(compose_frame(&frame, false, false, false));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, 720 - 25);
    EXPECT_EQ(frame->height, 540 - 10);
    // 720 × 540 is size class 1 with factor 1, so movie 1's margins apply unscaled and the frame's
    // first pixel is the movie's at left 15, top 5.
    EXPECT_EQ(frame->pixel(0, 0), data::state().movie_picture->pixel(15, 5));
    EXPECT_EQ(show::state().native_width, 695);
}

TEST_F(Composer, ZoomFollowsTheFittedSize) {
    data::state().movie_style = 5;
    fit_frame_size(400, 300);
    Picture* frame = nullptr;
    // The second argument asks for the fitted size; with false, as in the test above, the frame
    // comes out at the cropped picture's native size.
    compose_frame(&frame, true, false, false);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, show::state().frame_width);
    EXPECT_EQ(frame->height, show::state().frame_height);
    EXPECT_LE(frame->width, 400);
    // The scene's zoom is fitted over native width, here about 400 / 720 = 0.556, as movie 3 loses
    // nothing to cropping.
    EXPECT_DOUBLE_EQ(show::state().active_scene->zoom_x,
                     double(show::state().frame_width) / show::state().native_width);
}

TEST_F(Composer, SameClockSameFrames) {
    uint64_t first[12], second[12];
    for (uint64_t* hashes : {first, second}) {
        // A new show state makes the composer start its timing over. The second run begins 12 × 40
        // + 7 = 487 ms after the first, so equal hashes show that frames depend on the time since
        // the start, not on the clock's reading.
        show::state() = show::ShowState{};
        clock.advance_ms(7);  // a different start time must not matter
        data::state().movie_style = 7;
        for (int i = 0; i < 12; ++i) {
            clock.advance_ms(40);
            Picture* frame = nullptr;
            compose_frame(&frame, false, false, false);
            ASSERT_NE(frame, nullptr);
            hashes[i] = hash_of(*frame);
        }
    }
    EXPECT_EQ(std::memcmp(first, second, sizeof first), 0);
    EXPECT_NE(first[0], first[11]) << "the style animates";
}

TEST_F(Composer, ForcedRebuildAtTheSameZoomStartsFromTheCaches) {
    data::state().emblem_picture = std::make_unique<Picture>(40, 20, rgb(255, 255, 255));
    // A null frame pointer is allowed: the frame is composed and the show state updated, but
    // nothing is handed back.
    compose_frame(nullptr, false, false, false);
    uint64_t before = hash_of(*show::state().source_picture);
    // The movie picture changes under the composer; only a real rebuild would see it.
    data::state().movie_picture->fill(rgb(9, 9, 9));
    // The zoom is the same, so even the forced call works from the cached crop and misses the grey
    // fill.
    ASSERT_TRUE(prepare_source(1.0, 1.0, true));
    EXPECT_EQ(hash_of(*show::state().source_picture), before);
    // A new colour setting is applied on top of the cached picture.
    data::state().settings.color_source_mode = 1;
    ASSERT_TRUE(prepare_source(1.0, 1.0, true));
    EXPECT_NE(hash_of(*show::state().source_picture), before);
    // Another zoom crops and scales again, from the changed movie.
    data::state().settings.color_source_mode = 0;
    // No force is needed here, because a different zoom is itself a reason to rebuild. With mode 0
    // back, the grey arrives unchanged.
    ASSERT_TRUE(prepare_source(0.5, 0.5, false));
    EXPECT_EQ(show::state().source_picture->pixel(3, 3), rgb(9, 9, 9));
    EXPECT_FALSE(prepare_source(0.5, 0.5, false)) << "nothing changed";
    startup::state().display_bpp = 16;
    EXPECT_TRUE(prepare_source(0.5, 0.5, false)) << "a new depth rebuilds";
}

TEST_F(Composer, PrecisionFollowsTheDisplayAndTheSetting) {
    // A flat grey makes dithering visible: any pixel that differs from its neighbours' 128 must
    // come from it.
    data::state().movie_picture = std::make_unique<Picture>(720, 540, rgb(128, 128, 128));
    struct Case {
        int32_t bpp, depth_index;
        bool dithered;
    };
    // Only 32 bits with depth index 0 stays exact. The setting alone (24 bits, index 1) or the
    // display alone (16 or 8 bits, index 0) is enough to bring dithering in.
    for (Case c : {Case{32, 0, false}, {24, 1, true}, {16, 0, true}, {8, 0, true}}) {
        startup::state().display_bpp = c.bpp;
        data::state().settings.color_depth_index = c.depth_index;
        prepare_source(1.0, 1.0, true);
        bool flat = true;
        for (size_t i = 0; i < show::state().source_picture->pixel_count(); ++i) {
            flat &= show::state().source_picture->pixels[i] == rgb(128, 128, 128);
        }
        EXPECT_EQ(!flat, c.dithered) << c.bpp << " bits, depth index " << c.depth_index;
    }
}

TEST_F(Composer, EmblemWeightsOverItsCycle) {
    struct Case {
        double seconds, weight;
    };
    // The weight rises over the first 2 s of the 10 s cycle, holds at 0.5 and falls over the last
    // 2 s: at 1 s it is 0.5 × 1 / 2 = 0.25, at 9.5 s it is 0.5 × 0.5 / 2 = 0.125.
    for (Case c : {Case{1.0, 0.25}, {2.0, 0.5}, {8.0, 0.5}, {9.5, 0.125}}) {
        Picture frame(60, 40, rgb(0, 0, 0)), expected(60, 40, rgb(0, 0, 0));
        Picture emblem(20, 10, rgb(200, 100, 40));
        blend_emblem(frame, emblem, c.seconds, 10.0, 0.5);
        ColourMixer mixer;
        mixer.set_factors(c.weight, c.weight, c.weight);
        // The emblem is centred at (60 − 20) / 2 = 20 and (40 − 10) / 2 = 15. The last two
        // arguments are the source's far corner, inclusive, hence 19 and 9 for a 20 × 10 picture.
        mixer.apply_blit(expected, 20, 15, emblem, 0, 0, 19, 9);
        EXPECT_EQ(std::memcmp(frame.pixels.get(), expected.pixels.get(), 60 * 40 * 4), 0)
            << c.seconds;
        EXPECT_EQ(frame.pixel(0, 0), 0u) << "only the centre is touched";
        EXPECT_NE(frame.pixel(30, 20), 0u);
    }
}

TEST_F(Composer, EmblemShowsTenSecondsInThirty) {
    data::state().emblem_picture = std::make_unique<Picture>(40, 20, rgb(255, 255, 255));
    auto step = [&](uint32_t ms) {
        clock.advance_ms(ms);
        compose_frame(nullptr, false, false, false);
    };
    // The first frame starts the cycle. The steps then straddle the limits: 19,900 and 20,100 ms
    // hidden, later 9,900 and 10,100 ms shown.
    step(0);
    EXPECT_EQ(show::state().emblem_shown, 0);
    step(19'900);
    EXPECT_EQ(show::state().emblem_shown, 0);
    step(200);
    EXPECT_EQ(show::state().emblem_shown, 1) << "shown after 20 s hidden";
    uint32_t shown_at = show::state().cycle_start;
    step(9'900);
    EXPECT_EQ(show::state().emblem_shown, 1);
    step(200);
    EXPECT_EQ(show::state().emblem_shown, 0) << "hidden after 10 s shown";
    EXPECT_GT(show::state().cycle_start, shown_at);

    // SPACE while hidden shows it at once and the count starts again from 0.
    step(5'000);
    // Sets the flag directly, as the key would. The composer has to notice on the next frame that
    // it changed from outside and restart the cycle at that frame's time.
    show::state().emblem_shown = 1;
    step(40);
    EXPECT_EQ(show::state().emblem_shown, 1);
    EXPECT_EQ(show::state().cycle_start, time_get_time());
}

// The first camera's position after a few frames while the cursor moves right.
double camera_after_mouse(VirtualClock& clock, bool cursor_moves) {
    show::state() = show::ShowState{};
    // Static so that the lambda can read it without a capture. The assignment below is needed
    // because a static keeps its value from the previous call.
    static int32_t cursor_x;
    cursor_x = 100;
    startup::state().read_cursor_position = [](int32_t* x, int32_t* y) {
        *x = cursor_x;
        *y = 50;
        return true;
    };
    // The cursor moves after a frame is composed, so the four frames see it at 100, 130, 160 and
    // 190, or at 100 throughout when it stands still.
    for (int i = 0; i < 4; ++i) {
        compose_frame(nullptr, false, false, false);
        if (cursor_moves) cursor_x += 30;
        clock.advance_ms(40);
    }
    Camera* camera = show::state().active_scene->layers[0]
                         ? show::state().active_scene->layers[0]->camera.get()
                         : nullptr;
    // -1 stands for a scene without a camera in its first layer; the caller asserts a value of at
    // least 0, so two missing cameras cannot pass as equal positions.
    return camera ? camera->pos_x : -1.0;
}

TEST_F(Composer, MouseSteersTheFirstCameraOnlyWhenAllowed) {
    data::state().movie_style = 4;  // a camera panning over the picture, steered by the mouse
    data::state().settings.enable_camera_automoving = 1;
    data::state().settings.enable_mouse_moving = 1;
    double still = camera_after_mouse(clock, false);
    ASSERT_GE(still, 0.0) << "the style frames the picture with a camera";
    EXPECT_NE(camera_after_mouse(clock, true), still) << "the mouse moves the camera";

    data::state().settings.enable_mouse_moving = 0;
    // With the setting off, a moving and a resting cursor must end at the same position; what
    // remains is the camera's own movement, which is the same in both runs.
    EXPECT_EQ(camera_after_mouse(clock, true), camera_after_mouse(clock, false));

    // In a windowed show that is not the active window the mouse does nothing either.
    data::state().settings.enable_mouse_moving = 1;
    startup::state().start_mode = StartMode::WindowedShow;
    startup::state().window_active = false;
    EXPECT_EQ(camera_after_mouse(clock, true), camera_after_mouse(clock, false));
    startup::state().window_active = true;
    EXPECT_NE(camera_after_mouse(clock, true), camera_after_mouse(clock, false));
}

TEST_F(Composer, DisplaySetUpTakesTheCursorAsTheLastPosition) {
    data::state().movie_style = 4;
    // Automatic movement is off, so the mouse is the only thing left that can move the camera and
    // the positions can be compared exactly.
    data::state().settings.enable_camera_automoving = 0;
    data::state().settings.enable_mouse_moving = 1;
    static int32_t cursor_x;
    cursor_x = 100;
    startup::state().read_cursor_position = [](int32_t* x, int32_t* y) {
        *x = cursor_x;
        *y = 50;
        return true;
    };
    // Follows the pointers unchecked, so it may be called only after compose_frame has built a
    // scene whose first layer has a camera.
    auto camera_x = [] { return show::state().active_scene->layers[0]->camera->pos_x; };
    compose_frame(nullptr, false, false, false);
    double start = camera_x();
    cursor_x = 300;
    // Makes 300 the last known position. Without it the next frame would see a jump of 200 from
    // the 100 of the first frame and move the camera.
    take_cursor_position();  // as a new device does
    clock.advance_ms(40);
    compose_frame(nullptr, false, false, false);
    EXPECT_EQ(camera_x(), start) << "no motion since the set-up";
    cursor_x = 330;
    clock.advance_ms(40);
    compose_frame(nullptr, false, false, false);
    EXPECT_NE(camera_x(), start);
}

// The colour steps run on the cropped, scaled source in their order — colour source, contrast,
// brightness — with the settings' levels converted (mix level in tenths of a percent, contrast
// in percent, brightness in units of 0.004), and contrast and brightness only for a colour
// source other than the original colours.
TEST_F(Composer, ColourStepsRunInOrderWithTheLevelsConverted) {
    TempFolder dir;
    const std::string colours = dir.file("colours.bin");
    data::state().color_lib.open_library(colours.c_str());  // not there yet: only takes the path
    // The reset creates the file at the path just taken; the second open then has to succeed
    // before items can be appended.
    ASSERT_TRUE(data::state().color_lib.reset_library_file());
    ASSERT_TRUE(data::state().color_lib.open_library(colours.c_str()));
    ColorRecord red_only = identity_colour_item();
    red_only.output[channel_green].weight[channel_green] = 0;
    red_only.output[channel_blue].weight[channel_blue] = 0;
    ASSERT_TRUE(data::state().color_lib.append_item(identity_colour_item()));
    ASSERT_TRUE(data::state().color_lib.append_item(red_only));

    data::state().settings.sp_contrast_level = 120;    // 1.2
    data::state().settings.sp_brightness_level = 200;  // 0.8
    data::state().settings.random_seed = 777;
    data::state().settings.random_power = 3;
    data::state().settings.color_library = 0;
    data::state().settings.color_library2 = 1;
    data::state().settings.color_correct_level = -500;  // −50 %
    data::state().settings.color_depth_index = 0;       // all 24 bits: no dither noise
    // A copy taken before the steps run, so that the expected picture of each mode starts from
    // untouched pixels.
    const Picture movie(*data::state().movie_picture);  // movie 3 is not cropped

    for (int32_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        // In mode 0 the contrast and brightness levels stay set, yet the expected picture is the
        // plain movie.
        data::state().settings.color_source_mode = mode;
        ASSERT_TRUE(prepare_source(1.0, 1.0, true));
        Picture expected(movie);
        if (mode == 1) {
            ColorRecord r{};
            make_random_colour(r, 777, 3);
            apply_colour_transform(expected, r);
        } else if (mode == 2) {
            ColorRecord a = identity_colour_item();
            // The level −500 is −50 %, half way from item 0 to item 1. The mix is written into a,
            // which is then applied.
            mix_colour_transforms(a, red_only, -50.0);
            apply_colour_transform(expected, a);
        }
        if (mode > 0) {
            apply_contrast(expected, 1.2);
            apply_brightness(expected, 0.8);
        }
        // The sizes are asserted first, since the memcmp takes its length from the expected
        // picture and would overrun a smaller source.
        ASSERT_EQ(show::state().source_picture->width, expected.width);
        ASSERT_EQ(show::state().source_picture->height, expected.height);
        EXPECT_EQ(std::memcmp(show::state().source_picture->pixels.get(), expected.pixels.get(),
                              expected.pixel_count() * 4),
                  0);
    }
    // Later tests find no library, as at the start.
    data::state().color_lib.open_library(dir.file("gone.bin").c_str());
}
