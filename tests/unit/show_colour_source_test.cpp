/*
 * Checks what a colour source mode does to a picture: leave it alone, apply a random transform,
 * mix two colour library items, or apply an item of the transform library. Expected pictures come
 * from the same small sample, put through the lower-level colour steps, and are compared byte for
 * byte. The fixture starts both libraries on fresh files in a temporary folder. Libraries,
 * settings and show state are global and outlive a test, so the tests that need items open their
 * library again after the fixture's reset.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/random_generator.h"
#include "player/data/data_state.h"
#include "player/data/libraries.h"
#include "player/data/settings.h"
#include "player/engine/colour_steps.h"
#include "player/show/colour_source.h"
#include "player/show/show_state.h"
#include "tests/support/temp_folder.h"

namespace {

uint32_t rgb(int r, int g, int b) {
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

bool same(const Picture& a, const Picture& b) {
    // The size check must come first: memcmp takes its length from a alone and would read past the
    // end of a smaller b.
    return a.width == b.width && a.height == b.height &&
           std::memcmp(a.pixels.get(), b.pixels.get(), a.pixel_count() * 4) == 0;
}

Picture sample() {
    Picture p(4, 2, 0);
    const uint32_t colours[] = {rgb(0, 0, 0),      rgb(255, 255, 255), rgb(10, 200, 30),
                                rgb(90, 90, 90),   rgb(1, 2, 3),       rgb(250, 0, 128),
                                rgb(64, 128, 192), rgb(128, 128, 128)};
    // The eight colours fill the 4 × 2 pixels exactly; the length comes from the array, so a
    // longer list would overrun the picture.
    std::memcpy(p.pixels.get(), colours, sizeof colours);
    return p;
}

// A red-only item: red from red, green and blue black.
ColorRecord red_only() {
    ColorRecord r = identity_colour_item();
    r.output[channel_green].weight[channel_green] = 0;
    r.output[channel_blue].weight[channel_blue] = 0;
    return r;
}

class ColourSource : public ::testing::Test {
  protected:
    void SetUp() override {
        colours = dir.file("colours.bin");
        transforms = dir.file("transforms.bin");
        // The file does not exist yet, so the call serves to hand over the path that the reset
        // then works on; its result is not checked.
        data::state().color_lib.open_library(colours.c_str());
        data::state().color_lib.reset_library_file();
        data::state().transform_lib.open_library(transforms.c_str());
        data::state().transform_lib.reset_library_file();
        data::state().settings.show_disabled_items = 0;
    }
    TempFolder dir;
    std::string colours, transforms;
};

}  // namespace

TEST_F(ColourSource, OriginalAndUnknownModesLeaveThePicture) {
    for (int32_t mode : {0, 4, -1}) {
        Picture p = sample();
        int32_t t = 0, c = 0;
        apply_colour_source(p, mode, &t, &c, 0, 0.0, 1, 3);
        EXPECT_TRUE(same(p, sample())) << mode;
    }
}

TEST_F(ColourSource, RandomModeKeepsTheTransformItMade) {
    Picture p = sample(), expected = sample();
    int32_t t = 0, c = 0;
    apply_colour_source(p, colour_source_random, &t, &c, 0, 0.0, 4242, 2);
    // Zeroed first because the memcmp below covers the whole record. The same seed 4242 and power
    // 2 must lead to the same record.
    ColorRecord made{};
    make_random_colour(made, 4242, 2);
    EXPECT_EQ(std::memcmp(&show::state().random_colour, &made, sizeof made), 0);
    apply_colour_transform(expected, made);
    EXPECT_TRUE(same(p, expected));
}

TEST_F(ColourSource, LibraryModeWrapsTheIndexAndMixes) {
    Picture p = sample();
    int32_t t = 0, c = 0;
    apply_colour_source(p, colour_source_library, &t, &c, 1, 0.0, 0, 0);
    EXPECT_TRUE(same(p, sample())) << "an empty library changes nothing";

    ASSERT_TRUE(data::state().color_lib.open_library(colours.c_str()));
    ASSERT_TRUE(data::state().color_lib.append_item(identity_colour_item()));
    ASSERT_TRUE(data::state().color_lib.append_item(red_only()));

    c = 5;  // wraps to 1
    p = sample();
    // With two items, index 5 becomes 5 mod 2 = 1 and is written back through the pointer. Mix 0
    // then shows item 1 alone.
    apply_colour_source(p, colour_source_library, &t, &c, 0, 0.0, 0, 0);
    EXPECT_EQ(c, 1);
    Picture expected = sample();
    apply_colour_transform(expected, red_only());
    EXPECT_TRUE(same(p, expected));
    EXPECT_EQ(std::memcmp(&show::state().mixed_colour, &data::state().color_lib.current_item,
                          sizeof show::state().mixed_colour),
              0);

    // −100 % is item b; an index b beyond the library leaves b zero, which mix 0 never reads.
    c = 0;
    p = sample();
    // c points at the identity item again, so the red-only result can come only from item 1 in
    // place b.
    apply_colour_source(p, colour_source_library, &t, &c, 1, -100.0, 0, 0);
    EXPECT_TRUE(same(p, expected));
    p = sample();
    apply_colour_source(p, colour_source_library, &t, &c, 9, 0.0, 0, 0);
    EXPECT_TRUE(same(p, sample()));
}

TEST_F(ColourSource, TransformModeAppliesItsOwnContrastAndBrightness) {
    ASSERT_TRUE(data::state().transform_lib.open_library(transforms.c_str()));
    TransformRecord item = builtin_transform_item();
    item.brightness = 0.5;
    ASSERT_TRUE(data::state().transform_lib.append_item(item));
    Picture p = sample(), expected = sample();
    int32_t t = 0, c = 0;
    apply_colour_source(p, colour_source_transform, &t, &c, 0, 0.0, 0, 0);
    // Brightness alone reproduces the result, so the built-in item's other values must leave the
    // sample as it is.
    apply_brightness(expected, 0.5);
    EXPECT_TRUE(same(p, expected));
}

TEST(NewRandom, MovesTheSeedOnByOneTransform) {
    data::state().settings.color_source_mode = 0;
    data::state().settings.random_seed = 1000;
    new_random();
    EXPECT_EQ(data::state().settings.color_source_mode, 1);
    // The setting is cast to unsigned so that a seed with its top bit set still compares equal to
    // the advanced value.
    EXPECT_EQ(uint32_t(data::state().settings.random_seed), advance_value(1000, 30));
}
