// The display set-up on a screen in memory: the three forms, the desktop's mode kept when it can
// be, the 800 × 600 depths tried in turn when it cannot, the fall-backs between full screen and
// window with their error codes, placements across toggles and mode changes, frame surfaces in
// system memory, lost surfaces and their restore.

#include "player/data/data_state.h"
#include "player/display/display_state.h"
#include "player/startup/startup_state.h"
#include "tests/unit/display_test_support.h"

using namespace display_test;

namespace {

class DisplaySetUp : public DisplayFixture {};

SurfaceDesc desc_of(Surface* s) {
    SurfaceDesc d;
    d.size = DDSURFACEDESC2_SIZE;
    EXPECT_EQ(s->get_surface_desc(&d), DD_OK);
    return d;
}

}  // namespace

TEST_F(DisplaySetUp, FullScreenKeepsTheDesktopsModeAndRefreshRate) {
    ASSERT_TRUE(set_up_display(window, SetupReason::SameMode));
    EXPECT_TRUE(display::state().full_screen);
    ASSERT_TRUE(display::state().display && display::state().frame_surface);
    EXPECT_EQ(display::state().display->windowed, 0);
    EXPECT_EQ(startup::state().display_width, 1280);
    EXPECT_EQ(startup::state().display_height, 1024);
    EXPECT_EQ(startup::state().display_bpp, 32);
    EXPECT_TRUE(display::state().frame_format.is_standard());
    EXPECT_EQ(display::state().display->dest_rect, (Rect{0, 0, 1280, 1024}));
    // The mode is set again exactly, with the desktop's refresh rate.
    ASSERT_FALSE(screen.requests.empty());
    EXPECT_EQ(screen.requests.back().width, 1280);
    EXPECT_EQ(screen.requests.back().rate, 60);
    EXPECT_TRUE(screen.is_full_screen(window));
    // The frame is the native frame, never enlarged, and the surface has its size.
    EXPECT_EQ(show::state().frame_width, show::state().native_width);
    EXPECT_EQ(display::state().frame_surface->desc.width, uint32_t(show::state().frame_width));
    EXPECT_EQ(display::state().frame_surface->desc.height, uint32_t(show::state().frame_height));
    EXPECT_TRUE(display::state().frame_surface->desc.caps.caps & DDSCAPS_VIDEOMEMORY);
    // No menu and no system menu over a full-screen show.
    EXPECT_FALSE(link.has_menu(window));
    EXPECT_EQ(style() & WS_SYSMENU, 0u);
    EXPECT_EQ(reported_code, 0);
}

TEST_F(DisplaySetUp, WithoutTheDesktopsModeEachDepthOf800x600IsTriedInTurn) {
    struct Case {
        int refused_800;
        int32_t bpp;
        PixelLayout layout;
    };
    const Case cases[] = {
        {0, 32, layout_rgb32()},
        {1, 24, layout_rgb24()},
        {2, 16, layout_rgb565()},
        {3, 8, layout_palette8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused_800);
        display::state().full_screen = true;
        screen.refuse_kept_mode = true;
        screen.refuse_800 = c.refused_800;
        ASSERT_TRUE(set_up_display(window, SetupReason::SameMode));
        EXPECT_TRUE(display::state().full_screen);
        EXPECT_EQ(startup::state().display_width, 800);
        EXPECT_EQ(startup::state().display_height, 600);
        EXPECT_EQ(startup::state().display_bpp, c.bpp);
        EXPECT_EQ(display::state().display->dest_rect, (Rect{0, 0, 800, 600}));
        EXPECT_EQ(screen.shown_width(), 800);
        DDPixelFormat f;
        f.size = DDPIXELFORMAT_SIZE;
        ASSERT_EQ(display::state().frame_surface->surface->get_pixel_format(&f), DD_OK);
        EXPECT_EQ(int(f.rgb_bit_count), c.bpp);
        EXPECT_LE(show::state().frame_width, 800);
        EXPECT_EQ(reported_code, 0);
    }
}

TEST_F(DisplaySetUp, EachFormFallsBackOnTheOtherAndReportsOnlyWhenBothFail) {
    struct Case {
        bool start_full;
        bool refuse_full;
        bool refuse_window;
        bool ok;
        bool ends_full;
        int32_t code;
    };
    const Case cases[] = {
        {true, true, false, true, false, 0},   // a screen saver without full screen: a window
        {false, false, true, true, true, 0},   // a windowed show without a window: full screen
        {true, true, true, false, true, 5},    // full screen, the window, full screen again
        {false, true, true, false, false, 3},  // the window, full screen, the window again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start_full << c.refuse_full << c.refuse_window);
        display::state().full_screen = c.start_full;
        screen.refuse_all = c.refuse_full;
        link.fail_sizing = c.refuse_window;
        reported_code = 0;
        EXPECT_EQ(set_up_display(window, SetupReason::SameMode), c.ok);
        EXPECT_EQ(display::state().full_screen, c.ends_full);
        EXPECT_EQ(reported_code, c.code);
        if (c.ok) {
            ASSERT_TRUE(display::state().display && display::state().frame_surface);
            EXPECT_EQ(display::state().display->windowed, c.ends_full ? 0 : 1);
        } else {
            // Nothing is left on the screen behind the box.
            EXPECT_FALSE(display::state().display);
            EXPECT_FALSE(display::state().frame_surface);
            EXPECT_FALSE(screen.is_full_screen(window));
        }
        release_display();
    }
}

TEST_F(DisplaySetUp, WindowedShowFitsTheDesktopLessSixtyAndKeepsItsPlace) {
    screen.set_desktop_mode(mode(1024, 768, 32));
    data::state().movie_picture =
        gradient(1600, 1200);  // a large movie: its native frame exceeds the desktop
    display::state().full_screen = false;
    startup::state().start_mode = StartMode::WindowedShow;
    ASSERT_TRUE(set_up_display(window, SetupReason::SameMode));
    ASSERT_GT(show::state().native_width, 964);
    EXPECT_LE(show::state().frame_width, 964);
    EXPECT_LE(show::state().frame_height, 708);
    EXPECT_TRUE(show::state().frame_width == 964 || show::state().frame_height == 708);
    EXPECT_EQ(startup::state().display_width, show::state().frame_width);
    EXPECT_EQ(startup::state().display_height, show::state().frame_height);
    // The client area is the frame, the back buffer too, the window stays where it was.
    Rect client = link.client(window);
    EXPECT_EQ(client.width(), show::state().frame_width);
    EXPECT_EQ(client.height(), show::state().frame_height);
    EXPECT_EQ(client.left, 200);
    EXPECT_EQ(client.top, 100 + menu_bar);
    EXPECT_EQ(display::state().display->dest_rect, client);
    EXPECT_EQ(desc_of(display::state().display->back.get()).width,
              uint32_t(show::state().frame_width));
    EXPECT_TRUE(link.has_menu(window));
    EXPECT_NE(style() & WS_SYSMENU, 0u);
    EXPECT_NE(style() & WS_THICKFRAME, 0u);
    EXPECT_FALSE(screen.is_full_screen(window));
}

TEST_F(DisplaySetUp, AltEnterTwiceComesBackToThePlacementAndAModeChangeMovesTo60) {
    display::state().full_screen = false;
    startup::state().start_mode = StartMode::WindowedShow;
    link.places[window].outer = Rect{300, 150, 301, 171};
    ASSERT_TRUE(set_up_display(window, SetupReason::SameMode));
    const Rect placed = link.places[window].outer;
    EXPECT_EQ(placed.left, 300);

    ASSERT_TRUE(set_up_display(window, SetupReason::Toggle));
    EXPECT_TRUE(display::state().full_screen);
    EXPECT_TRUE(screen.is_full_screen(window));
    // A set-up again in full screen (presentation-mode hotkey) keeps the placement to come back to.
    ASSERT_TRUE(set_up_display(window, SetupReason::SameMode));
    ASSERT_TRUE(set_up_display(window, SetupReason::Toggle));
    EXPECT_FALSE(display::state().full_screen);
    EXPECT_FALSE(screen.is_full_screen(window));
    EXPECT_EQ(link.places[window].outer, placed);
    EXPECT_EQ(display::state().display->dest_rect, link.client(window));

    // Another program changes the mode: the device answers so, and the show moves to (60, 60).
    screen.set_desktop_mode(mode(1024, 768, 16, layout_rgb565()));
    EXPECT_EQ(display::state().display->ddraw->test_cooperative_level(), DDERR_WRONGMODE);
    ASSERT_TRUE(set_up_display(window, SetupReason::ModeChanged));
    EXPECT_EQ(link.places[window].outer.left, 60);
    EXPECT_EQ(link.places[window].outer.top, 60);
    EXPECT_EQ(display::state().display->ddraw->test_cooperative_level(), DD_OK);
    EXPECT_EQ(startup::state().display_bpp, 16);
    EXPECT_TRUE(display::state().frame_format.is_standard());
    EXPECT_EQ(display::state().frame_format.bits_per_pixel, 16);
}

TEST_F(DisplaySetUp, PreviewTakesTheParentsSizeAndReportsItsOwnCodes) {
    startup::state().start_mode = StartMode::Preview;
    startup::state().preview_width = 152;
    startup::state().preview_height = 112;
    WindowHandle child = make_window(WS_CHILD | WS_VISIBLE, window);
    ASSERT_NE(child, 0u);
    link.add(child, Rect{40, 30, 41, 31}, false);
    ASSERT_TRUE(set_up_display(child, SetupReason::Toggle));  // any reason: always the preview
    EXPECT_EQ(display::state().display->windowed, 1);
    EXPECT_EQ(startup::state().display_width, 152);
    EXPECT_EQ(startup::state().display_height, 112);
    EXPECT_EQ(display::state().display->dest_rect, (Rect{40, 30, 192, 142}));
    EXPECT_EQ(desc_of(display::state().display->back.get()).width, 152u);
    EXPECT_LE(show::state().frame_width, 152);
    EXPECT_FALSE(link.has_menu(child));

    link.fail_sizing = true;
    EXPECT_FALSE(set_up_display(child, SetupReason::SameMode));
    EXPECT_EQ(reported_code, 1);
    EXPECT_FALSE(display::state().display);
    destroy_window(child);
}

TEST_F(DisplaySetUp, FrameSurfaceGoesToSystemMemoryWhenVideoMemoryIsShort) {
    display::state().full_screen = false;
    startup::state().start_mode = StartMode::WindowedShow;
    ASSERT_TRUE(set_up_display(window, SetupReason::SameMode));
    // Room for the back buffer of a new device, none for a frame surface besides.
    const uint64_t back_bytes =
        uint64_t((show::state().frame_width * 4 + 31) & ~31) * uint64_t(show::state().frame_height);
    set_video_memory_size(back_bytes + 16);
    ASSERT_TRUE(set_up_display(window, SetupReason::SameMode));
    EXPECT_TRUE(display::state().frame_surface->desc.caps.caps & DDSCAPS_SYSTEMMEMORY);
    // It works like any other, and it is never lost.
    Picture frame(show::state().frame_width, show::state().frame_height, 0x102030);
    ASSERT_EQ(copy_frame_to_surface(&frame), 0);
    screen.set_desktop_mode(mode(1024, 768, 32));
    EXPECT_EQ(display::state().display->back->is_lost(), DDERR_SURFACELOST);
    EXPECT_EQ(display::state().frame_surface->surface->is_lost(), DD_OK);
    EXPECT_EQ(reported_code, 0);
}

TEST_F(DisplaySetUp, LostScreenLosesTheSurfacesUntilItComesBack) {
    ASSERT_TRUE(set_up_display(window, SetupReason::SameMode));
    ASSERT_EQ(display::state().display->present(), DD_OK);
    Picture frame(show::state().frame_width, show::state().frame_height, 0x336699);
    ASSERT_EQ(copy_frame_to_surface(&frame), 0);

    screen.set_screen_held(window, false);
    EXPECT_EQ(display::state().display->ddraw->test_cooperative_level(), DDERR_NOEXCLUSIVEMODE);
    EXPECT_EQ(display::state().display->present(),
              DDERR_SURFACELOST);  // the restore cannot work yet
    EXPECT_EQ(copy_frame_to_surface(&frame), DDERR_SURFACELOST);

    screen.set_screen_held(window, true);
    EXPECT_EQ(display::state().display->ddraw->test_cooperative_level(), DD_OK);
    // present restores the primary and back itself and still tells that they were lost...
    EXPECT_EQ(display::state().display->present(), DDERR_SURFACELOST);
    EXPECT_EQ(display::state().display->present(), DD_OK);
    // ...while the frame surface waits for the loop's restore of everything and a clear.
    EXPECT_EQ(copy_frame_to_surface(&frame), DDERR_SURFACELOST);
    ASSERT_EQ(display::state().display->ddraw->restore_all_surfaces(), DD_OK);
    EXPECT_EQ(clear_surface(display::state().frame_surface->surface.get()), DD_OK);
    EXPECT_EQ(copy_frame_to_surface(&frame), 0);
    Rect whole{0, 0, startup::state().display_width, startup::state().display_height};
    EXPECT_EQ(blit_to_back(whole), DD_OK);
    EXPECT_EQ(display::state().display->present(), DD_OK);
    EXPECT_EQ(read_pixel(screen.framebuffer(window), 640, 512), 0x336699u);
}

TEST_F(DisplaySetUp, ReleasingGivesTheScreenBackAndASecondSetUpReplacesTheDevice) {
    ASSERT_TRUE(set_up_display(window, SetupReason::SameMode));
    ASSERT_TRUE(set_up_display(window, SetupReason::SameMode));
    ASSERT_TRUE(display::state().display && display::state().display->ddraw);
    EXPECT_EQ(display::state().display->ddraw->test_cooperative_level(), DD_OK);
    display::state().display->release_objects();
    EXPECT_FALSE(display::state().display->ddraw || display::state().display->primary ||
                 display::state().display->back);
    EXPECT_FALSE(screen.is_full_screen(window));
    release_display();
    EXPECT_FALSE(display::state().display);
    EXPECT_EQ(create_frame_surface(10, 10), E_POINTER);
    EXPECT_EQ(blit_to_back(Rect{0, 0, 1, 1}), E_POINTER);
    EXPECT_EQ(fill_back(0), E_POINTER);
}

TEST_F(DisplaySetUp, DesktopFactsComeFromTheScreen) {
    DesktopFacts facts = query_desktop();
    EXPECT_TRUE(facts.known);
    EXPECT_EQ(facts.width, 1280);
    EXPECT_EQ(facts.height, 1024);
    EXPECT_EQ(facts.bits_per_pixel, 32);
}
