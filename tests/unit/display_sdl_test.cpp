// The display on SDL's own screen (run on the headless video driver): a windowed show and a
// full-screen show set up, fed a composed frame and presented into a real SDL framebuffer.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ddraw/sdl_screen.h"
#include "player/data/data_state.h"
#include "player/display/display_state.h"
#include "player/startup/startup_state.h"
#include "tests/support/sdl_shown_colour.h"
#include "tests/unit/display_test_support.h"

using namespace display_test;

namespace {

class DisplayOnSdl : public ::testing::Test {
  protected:
    void SetUp() override {
        sdl = default_sdl_screen();
        ASSERT_NE(sdl, nullptr) << SDL_GetError();
        handle = make_window(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX);
        ASSERT_NE(handle, 0u);
        native = SDL_CreateWindow("display test", 20, 30, 320, 240, SDL_WINDOW_SHOWN);
        ASSERT_NE(native, nullptr) << SDL_GetError();
        sdl->attach_window(handle, native);
        pump();
        clock.install();
        show::state() = show::ShowState{};
        data::state().settings = start_settings();
        data::state().live_screensize_index = 13;
        data::state().live_fullscrn_blt_mode = 0;
        startup::state().read_cursor_position = nullptr;
        data::state().movie_number = 3;
        data::state().movie_style = 0;
        data::state().movie_picture = gradient(720, 540);
    }
    void TearDown() override {
        release_display();
        if (sdl) sdl->detach_window(handle);
        if (native) SDL_DestroyWindow(native);
        if (handle) destroy_window(handle);
        show::state() = show::ShowState{};
        data::state().movie_picture.reset();
    }
    static void pump() {
        for (int i = 0; i < 20; ++i) {
            SDL_PumpEvents();
            SDL_Delay(5);
        }
    }
    // The colour the framebuffer shows, and a colour as the framebuffer would show it (a
    // palettised one through the layer's fixed palette).
    uint32_t shown(int x, int y) { return shown_colour(native, x, y); }
    uint32_t as_shown(uint32_t rgb) {
        SDL_Surface* fb = SDL_GetWindowSurface(native);
        if (SDL_ISPIXELFORMAT_INDEXED(fb->format->format))
            return palette_colour(uint8_t(encode_rgb(layout_palette8(), rgb)));
        Uint32 v = SDL_MapRGB(fb->format, rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF);
        Uint8 r, g, b;
        SDL_GetRGB(v, fb->format, &r, &g, &b);
        return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }
    // One frame the way the full-screen tick makes it, stretched over the whole display.
    HRESULT show_frame(Picture** frame) {
        compose_frame(frame, true, false, false);
        if (HRESULT r = copy_frame_to_surface(*frame); r != 0) return r;
        if (HRESULT r = blit_to_back(
                Rect{0, 0, startup::state().display_width, startup::state().display_height});
            r != DD_OK) {
            return r;
        }
        return display::state().display->present();
    }

    SdlScreen* sdl = nullptr;
    SDL_Window* native = nullptr;
    WindowHandle handle = 0;
    VirtualClock clock{1'000'000};
};

}  // namespace

TEST_F(DisplayOnSdl, WindowedShowPresentsIntoTheWindow) {
    startup::state().start_mode = StartMode::WindowedShow;
    display::state().full_screen = false;
    ASSERT_TRUE(set_up_display(handle, SetupReason::SameMode));
    ASSERT_EQ(display::state().display->windowed, 1);
    EXPECT_EQ(startup::state().display_bpp, sdl->desktop_mode().bits_per_pixel);
    Picture* frame = nullptr;
    ASSERT_EQ(show_frame(&frame), DD_OK);
    ASSERT_NE(frame, nullptr);
    // The back buffer has the frame's size; without a window layer to size the window, the
    // present stretches it over the client area as it is.
    ASSERT_EQ(frame->width, startup::state().display_width);
    auto source = [&](int x, int y) {
        return frame->pixel(x * frame->width / 320, y * frame->height / 240);
    };
    EXPECT_EQ(shown(0, 0), as_shown(source(0, 0)));
    EXPECT_EQ(shown(100, 50), as_shown(source(100, 50)));
    EXPECT_EQ(shown(319, 239), as_shown(source(319, 239)));
}

TEST_F(DisplayOnSdl, ScreenSaverFlipsAtTheDesktopsMode) {
    startup::state().start_mode = StartMode::SaverShow;
    display::state().full_screen = true;
    ASSERT_TRUE(set_up_display(handle, SetupReason::SameMode));
    pump();
    ASSERT_EQ(display::state().display->windowed, 0);
    EXPECT_EQ(startup::state().display_width, sdl->desktop_mode().width);
    Picture* frame = nullptr;
    HRESULT r = show_frame(&frame);
    if (r == DDERR_SURFACELOST) {
        // A new full-screen window may need a moment before it holds the screen.
        pump();
        ASSERT_EQ(display::state().display->ddraw->test_cooperative_level(), DD_OK);
        ASSERT_EQ(display::state().display->ddraw->restore_all_surfaces(), DD_OK);
        r = show_frame(&frame);
    }
    ASSERT_EQ(r, DD_OK);
    EXPECT_EQ(shown(0, 0), as_shown(frame->pixel(0, 0)));
    release_display();
    pump();
    EXPECT_EQ(SDL_GetWindowFlags(native) & SDL_WINDOW_FULLSCREEN, 0u);
}
