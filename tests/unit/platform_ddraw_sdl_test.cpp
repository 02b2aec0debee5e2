// The software DirectDraw on SDL's own screen: a windowed primary drawing into a real SDL window
// framebuffer, a full-screen flip chain, and full-screen frames straight onto the screen. Runs on
// SDL's headless video driver as a unit test, and under Xvfb (at 24, 16 and 8 bits) as an
// integration test, where CFX_EXPECT_DEPTH tells the server's depth.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/core/process.h"
#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/sdl_screen.h"
#include "platform/ddraw/window_screen.h"
#include "platform/gdi/sdl_pixel_format.h"
#include "platform/sdl/screen_windows.h"
#include "tests/support/sdl_shown_colour.h"
#include "tests/support/x11_window_pixel.h"

namespace {

// DirectDraw calls name the window by this number; attach_window ties it to the SDL window.
constexpr WindowHandle window_handle = 11;

// Gives each test a visible 200 × 150 window attached to the default screen. DirectDraw objects
// are locals of the test bodies, so they are gone before TearDown detaches and destroys the window
// they draw into.
class SdlDirectDrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        screen = default_sdl_screen();
        ASSERT_NE(screen, nullptr) << SDL_GetError();
        window = SDL_CreateWindow("ddraw test", 30, 40, 200, 150, SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        screen->attach_window(window_handle, window);
        pump();
    }
    // TearDown also runs when an assertion in SetUp failed, so either pointer may still be null.
    // The window is detached before it is destroyed, so that the screen is not left holding a dead
    // SDL window.
    void TearDown() override {
        if (screen) screen->detach_window(window_handle);
        if (window) SDL_DestroyWindow(window);
    }
    // Waits a fixed 100 ms or so, for changes that have no condition to poll.
    static void pump() {
        for (int i = 0; i < 20; ++i) {
            SDL_PumpEvents();
            SDL_Delay(5);
        }
    }
    // Pumps events until the condition holds, for at most 5 s (window managers answer late on
    // a busy machine).
    template <typename F>
    static bool pump_until(F&& condition) {
        for (int i = 0; i < 500; ++i) {
            SDL_PumpEvents();
            if (condition()) return true;
            SDL_Delay(10);
        }
        return false;
    }
    // The colour the window's framebuffer shows at a point, 0x00RRGGBB.
    uint32_t shown(int x, int y) { return shown_colour(window, x, y); }
    // Colour fills take a raw value in the surface's own format, so the colour is encoded through
    // a layout built from the format's masks. This lets the same test run at every depth. The
    // format must already have been filled in by get_pixel_format.
    static uint32_t pixel_of(const DDPixelFormat& f, uint32_t rgb) {
        PixelLayout layout;
        EXPECT_TRUE(
            make_layout(int(f.rgb_bit_count), f.r_bit_mask, f.g_bit_mask, f.b_bit_mask, &layout));
        return encode_rgb(layout, rgb);
    }

    SdlScreen* screen = nullptr;
    // Owned by the fixture and destroyed in TearDown. shown() reads whichever window this points
    // to, which the child window test uses by swapping it for a while.
    SDL_Window* window = nullptr;
};

// Without CFX_EXPECT_DEPTH the test only asks for a plausible depth and for agreement between the
// screen, the device caps and the mode list; with it, the depth must match exactly.
TEST_F(SdlDirectDrawTest, DesktopModeAndFramebufferFollowTheScreensDepth) {
    ScreenMode desktop = screen->desktop_mode();
    EXPECT_GT(desktop.width, 0);
    EXPECT_TRUE(desktop.bits_per_pixel == 8 || desktop.bits_per_pixel == 16 ||
                desktop.bits_per_pixel == 32)
        << desktop.bits_per_pixel;
    EXPECT_EQ(screen_device_caps().bits_pixel, desktop.bits_per_pixel);
    if (const char* depth = std::getenv("CFX_EXPECT_DEPTH")) {
        // A 24-bit X screen keeps its pixels in 32 bits.
        int expected = std::atoi(depth) == 24 ? 32 : std::atoi(depth);
        EXPECT_EQ(desktop.bits_per_pixel, expected);
        PixelView fb;
        // Locked only to learn the framebuffer's layout. Nothing is drawn, and after the unlock
        // only the layout is used, not the pixels.
        ASSERT_TRUE(screen->lock_framebuffer(window_handle, &fb));
        screen->unlock_framebuffer(window_handle, Rect{});
        EXPECT_EQ(fb.layout.bits_per_pixel, expected);
        if (expected == 16) EXPECT_EQ(fb.layout, layout_rgb565());
        if (expected == 8) {
            EXPECT_EQ(fb.layout, layout_palette8());
            EXPECT_EQ(desktop.layout, layout_palette8());
        }
    }
    bool has_desktop = false;
    for (const ScreenMode& m : screen->monitor_modes()) {
        has_desktop |= m.width == desktop.width && m.height == desktop.height;
    }
    EXPECT_TRUE(has_desktop);
}

// Follows a picture along the windowed path: colour fills into an off-screen surface, a blit to
// the primary through a clipper, then a look at the window's framebuffer.
TEST_F(SdlDirectDrawTest, WindowedPrimaryBlitsIntoTheWindow) {
    std::unique_ptr<DirectDraw> dd;
    ASSERT_EQ(direct_draw_create_ex(&dd), DD_OK);
    ASSERT_EQ(dd->set_cooperative_level(window_handle, DDSCL_NORMAL), DD_OK);
    SurfaceDesc desc;
    // The size tells DirectDraw which structure it is given, and the flags tell which fields
    // count. A primary takes its dimensions from the screen, so only the caps are set.
    desc.size = DDSURFACEDESC2_SIZE;
    desc.flags = DDSD_CAPS;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE;
    std::unique_ptr<Surface> primary, back;
    ASSERT_EQ(dd->create_surface(desc, &primary), DD_OK);
    // The same descriptor is reused, so the flags must now announce the width and height that an
    // off-screen surface needs.
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = 200;
    desc.height = 150;
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    ASSERT_EQ(dd->create_surface(desc, &back), DD_OK);
    std::unique_ptr<Clipper> clipper;
    ASSERT_EQ(dd->create_clipper(0, &clipper), DD_OK);
    // The primary stands for the whole screen; the clipper confines blits to this window.
    ASSERT_EQ(clipper->set_window(0, window_handle), DD_OK);
    ASSERT_EQ(primary->set_clipper(clipper.get()), DD_OK);

    DDPixelFormat format;
    format.size = DDPIXELFORMAT_SIZE;
    ASSERT_EQ(back->get_pixel_format(&format), DD_OK);
    BltFx fx;
    fx.fill_color = pixel_of(format, 0x00FF00);
    ASSERT_EQ(back->blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    // Only the left 100 of 200 columns turn red and the rest stay green, so the two points read
    // below also show that the picture arrived in its right place, which one colour could not.
    Rect left_half{0, 0, 100, 150};
    fx.fill_color = pixel_of(format, 0xFF0000);
    ASSERT_EQ(back->blt(&left_half, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);

    Rect client;
    // The target is given in the primary's coordinates, while shown() counts from the window's own
    // corner.
    ASSERT_TRUE(screen->client_rect(window_handle, &client));
    EXPECT_EQ(client.width(), 200);
    ASSERT_EQ(primary->blt(&client, back.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(shown(10, 10), 0xFF0000u);
    EXPECT_EQ(shown(150, 140), 0x00FF00u);
    EXPECT_EQ(dd->test_cooperative_level(), DD_OK);
}

TEST_F(SdlDirectDrawTest, FullScreenFlipShowsTheBackBuffer) {
    std::unique_ptr<DirectDraw> dd;
    ASSERT_EQ(direct_draw_create_ex(&dd), DD_OK);
    ASSERT_EQ(dd->set_cooperative_level(window_handle, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    // Gives the window system time to carry out the switch to full screen before the mode is asked
    // for.
    pump();
    SurfaceDesc now;
    now.size = DDSURFACEDESC2_SIZE;
    ASSERT_EQ(dd->get_display_mode(&now), DD_OK);
    // Sets the mode that is already in force, so the call can succeed on any monitor.
    ASSERT_EQ(dd->set_display_mode(now.width, now.height, now.pixel_format.rgb_bit_count,
                                   now.refresh_rate, 0),
              DD_OK);
    pump();
    SurfaceDesc desc;
    desc.size = DDSURFACEDESC2_SIZE;
    desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    // One back buffer makes a chain of two surfaces from a single create call. The back buffer is
    // then fetched from the primary rather than created.
    desc.back_buffer_count = 1;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    std::unique_ptr<Surface> primary, back;
    ASSERT_EQ(dd->create_surface(desc, &primary), DD_OK);
    SurfaceCaps caps;
    caps.caps = DDSCAPS_BACKBUFFER;
    ASSERT_EQ(primary->get_attached_surface(caps, &back), DD_OK);

    DDPixelFormat format;
    format.size = DDPIXELFORMAT_SIZE;
    ASSERT_EQ(back->get_pixel_format(&format), DD_OK);
    BltFx fx;
    fx.fill_color = pixel_of(format, 0x0000FF);
    ASSERT_EQ(back->blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    HRESULT flipped = primary->flip(nullptr, DDFLIP_DONOTWAIT);
    if (flipped == DDERR_SURFACELOST) {
        // The window manager may take a moment to give a new full-screen window the screen.
        pump();
        // The order matters: surfaces can be restored only once the device has the screen again,
        // and restoring does not bring their contents back, so the blue fill is repeated before
        // the second flip.
        ASSERT_EQ(dd->test_cooperative_level(), DD_OK);
        ASSERT_EQ(dd->restore_all_surfaces(), DD_OK);
        ASSERT_EQ(back->blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
        flipped = primary->flip(nullptr, DDFLIP_DONOTWAIT);
    }
    ASSERT_EQ(flipped, DD_OK);
    EXPECT_EQ(shown(0, 0), 0x0000FFu);
    EXPECT_EQ(shown(150, 100), 0x0000FFu);

    // Both surfaces are still held here, so letting go of the device alone has to take the window
    // out of full screen.
    dd.reset();
    pump();
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
}

// A full-screen show's frames straight onto the screen: on a 32-bit X screen through at most two
// images, the other one while the server still copies the last, each keeping what was drawn into
// it, and what was sent last is what the window shows; elsewhere through the window's one
// framebuffer.
TEST_F(SdlDirectDrawTest, FramesStraightOntoTheScreenGoThroughImagesInTurn) {
    std::unique_ptr<DirectDraw> dd;
    ASSERT_EQ(direct_draw_create_ex(&dd), DD_OK);
    ASSERT_EQ(dd->set_cooperative_level(window_handle, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    pump();
    SurfaceDesc desc;
    desc.size = DDSURFACEDESC2_SIZE;
    ASSERT_EQ(dd->get_display_mode(&desc), DD_OK);
    // Decides how many blocks of memory may turn up below, two or one, and whether the window is
    // also read back through a second X connection.
    const bool x11_images = std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0 &&
                            desc.pixel_format.rgb_bit_count == 32;
    desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.back_buffer_count = 1;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    std::unique_ptr<Surface> primary;
    ASSERT_EQ(dd->create_surface(desc, &primary), DD_OK);
    // Full screen may be granted late, and the surfaces may have been lost meanwhile, so they are
    // restored once the device answers DD_OK.
    ASSERT_TRUE(pump_until([&] { return dd->test_cooperative_level() == DD_OK; }));
    ASSERT_EQ(dd->restore_all_surfaces(), DD_OK);

    // Fills the next frame's pixels with one colour and shows them; the memory, whether it was
    // kept and the colour its corners held before come back.
    auto frame = [&](uint32_t rgb, bool* kept, uint32_t* held) -> void* {
        SurfaceDesc lent;
        lent.size = DDSURFACEDESC2_SIZE;
        EXPECT_EQ(primary->lock_screen(&lent, kept), DD_OK);
        if (!lent.surface) return nullptr;
        PixelLayout layout;
        EXPECT_TRUE(make_layout(int(lent.pixel_format.rgb_bit_count), lent.pixel_format.r_bit_mask,
                                lent.pixel_format.g_bit_mask, lent.pixel_format.b_bit_mask,
                                &layout));
        // The view only points into the lent memory, so it must not be used after unlock_screen.
        const PixelView view{static_cast<uint8_t*>(lent.surface), int(lent.width), int(lent.height),
                             lent.pitch, layout};
        // Read before the fill overwrites it. Two opposite corners must agree, or held becomes
        // 0xFFFFFFFF, which no test colour equals because their top byte is zero.
        const uint32_t corner = read_pixel(view, 0, 0);
        *held = corner == read_pixel(view, view.width - 1, view.height - 1)
                    ? decode_rgb(layout, corner)
                    : 0xFFFFFFFF;
        fill_pixels(view, view.bounds(), encode_rgb(layout, rgb));
        EXPECT_EQ(primary->unlock_screen(view.bounds()), DD_OK);
        return lent.surface;
    };
    // Frames one right after the other: a block comes back kept, holding what it was last given.
    std::map<void*, uint32_t> given;
    bool kept = false;
    uint32_t held = 0;
    void* last = nullptr;
    // Six frames over at most two blocks force reuse. If blocks A and B take turns, red goes to A
    // and green to B, both not kept; blue then goes to A, which must be reported as kept and still
    // hold red.
    for (uint32_t colour : {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u, 0x00FFFFu, 0xFF00FFu}) {
        last = frame(colour, &kept, &held);
        auto it = given.find(last);
        EXPECT_EQ(kept, it != given.end());
        if (it != given.end()) EXPECT_EQ(held, it->second);
        given[last] = colour;
    }
    EXPECT_LE(given.size(), x11_images ? 2u : 1u);
    // A frame that comes once the server is done with the last one goes into that same block,
    // and the window shows it.
    // Once another connection reads the last colour back, the server has copied that image and
    // sent its completion.
    if (x11_images)
        EXPECT_TRUE(
            pump_until([&] { return (x11_window_pixel(window, 3, 3) & 0xFFFFFF) == 0xFF00FF; }));
    // frame() writes held, so it has to run before the next check. Getting the same address back
    // shows that the block was free again, and magenta is what the sixth frame left in it.
    EXPECT_EQ(frame(0x808080, &kept, &held), last);
    EXPECT_EQ(held, 0xFF00FFu);
    if (x11_images) {
        EXPECT_TRUE(
            pump_until([&] { return (x11_window_pixel(window, 3, 3) & 0xFFFFFF) == 0x808080; }));
    }
    EXPECT_EQ(primary->flip(nullptr, 0), DD_OK);  // nothing stays busy
}

TEST_F(SdlDirectDrawTest, ModesTheMonitorHasChangeTheModeAndOthersFail) {
    bool has_800 = false;
    for (const ScreenMode& m : screen->monitor_modes()) {
        has_800 |= m.width == 800 && m.height == 600;
    }
    // Where the environment promises a second mode, a missing 800 × 600 is a failure instead of
    // the early return below.
    if (std::getenv("CFX_EXPECT_MODE")) {
        ASSERT_TRUE(has_800);
    }
    ScreenMode desktop = screen->desktop_mode();
    bool desktop_is_800 = desktop.width == 800 && desktop.height == 600;

    std::unique_ptr<DirectDraw> dd;
    ASSERT_EQ(direct_draw_create_ex(&dd), DD_OK);
    ASSERT_EQ(dd->set_cooperative_level(window_handle, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    EXPECT_EQ(dd->set_display_mode(4000, 3000, 32, 0, 0), DDERR_INVALIDMODE);
    // Without the mode only the refusal can be checked.
    if (!has_800) {
        EXPECT_EQ(dd->set_display_mode(800, 600, 32, 0, 0), DDERR_INVALIDMODE);
        return;
    }
    ASSERT_EQ(dd->set_display_mode(800, 600, 32, 0, 0), DD_OK);
    pump();
    SDL_DisplayMode current;
    ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &current), 0);
    EXPECT_EQ(current.w, 800);
    EXPECT_EQ(current.h, 600);
    // Fetched after the mode change, because SDL invalidates a window's surface when the window is
    // resized.
    SDL_Surface* fb = SDL_GetWindowSurface(window);
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->w, 800);
    EXPECT_EQ(fb->h, 600);

    // Dropping the device must put the desktop's mode back.
    dd.reset();
    pump();
    ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &current), 0);
    // On an 800 × 600 desktop the width could not tell a restored mode from one left in place.
    if (!desktop_is_800) {
        EXPECT_EQ(current.w, desktop.width);
    }
}

// A window class needs a procedure; this one leaves every message to the default handling.
LResult plain_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    return def_window_proc(window, message, wparam, lparam);
}

// On the window layer's screen a child window draws only into its part of the parent's native
// window.
TEST_F(SdlDirectDrawTest, AChildWindowIsItsPartOfTheNativeWindow) {
    ASSERT_TRUE(open_screen());
    WindowClass window_class;
    window_class.procedure = plain_procedure;
    window_class.class_name = "ddraw child test";
    ASSERT_TRUE(register_class(window_class));
    WindowHandle parent_window = create_window(
        0, "ddraw child test", "parent", WS_POPUP | WS_VISIBLE, 60, 70, 200, 150, 0, 0, nullptr);
    ASSERT_NE(parent_window, 0u);
    WindowHandle child_window = create_window(0, "ddraw child test", "", WS_CHILD | WS_VISIBLE, 50,
                                              30, 100, 100, parent_window, 0, nullptr);
    ASSERT_NE(child_window, 0u);
    // The fixture's window is set aside so that shown() reads the parent's native window. It has
    // to be put back before TearDown, which destroys whatever the member points to.
    SDL_Window* fixture_window = window;
    window = static_cast<SDL_Window*>(native_sdl_window(parent_window));
    ASSERT_NE(window, nullptr);
    pump();
    WindowScreen window_screen;
    // Installed before the device is created, so that DirectDraw works on it. It is a local
    // object, so set_screen(nullptr) must follow before the test returns.
    set_screen(&window_screen);

    Rect parent, child;
    ASSERT_TRUE(window_screen.client_rect(parent_window, &parent));
    ASSERT_TRUE(window_screen.client_rect(child_window, &child));
    // The child sits at (50, 30) in its parent and measures 100 × 100, which puts its right edge
    // at 50 + 100 = 150 and its bottom at 30 + 100 = 130.
    EXPECT_EQ(child,
              (Rect{parent.left + 50, parent.top + 30, parent.left + 150, parent.top + 130}));

    std::unique_ptr<DirectDraw> dd;
    ASSERT_EQ(direct_draw_create_ex(&dd), DD_OK);
    ASSERT_EQ(dd->set_cooperative_level(child_window, DDSCL_NORMAL), DD_OK);
    SurfaceDesc desc;
    desc.size = DDSURFACEDESC2_SIZE;
    desc.flags = DDSD_CAPS;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE;
    std::unique_ptr<Surface> primary, back;
    ASSERT_EQ(dd->create_surface(desc, &primary), DD_OK);
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = 100;
    desc.height = 100;
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN;
    ASSERT_EQ(dd->create_surface(desc, &back), DD_OK);
    std::unique_ptr<Clipper> clipper;
    ASSERT_EQ(dd->create_clipper(0, &clipper), DD_OK);
    ASSERT_EQ(clipper->set_window(0, child_window), DD_OK);
    ASSERT_EQ(primary->set_clipper(clipper.get()), DD_OK);
    DDPixelFormat format;
    format.size = DDPIXELFORMAT_SIZE;
    ASSERT_EQ(back->get_pixel_format(&format), DD_OK);
    BltFx fx;
    fx.fill_color = pixel_of(format, 0xFFFF00);
    ASSERT_EQ(back->blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    SDL_Surface* fb = SDL_GetWindowSurface(window);
    ASSERT_NE(fb, nullptr);
    PixelLayout fb_layout;
    ASSERT_TRUE(layout_of_sdl_format(fb->format->format, &fb_layout));
    // Magenta is painted straight into the framebuffer, past DirectDraw, so that pixels the blit
    // leaves alone can be recognised.
    SDL_FillRect(fb, nullptr, encode_rgb(fb_layout, 0xFF00FF));
    // Hanging over the child on every side: only the child's part of the window shows it.
    Rect over{child.left - 20, child.top - 20, child.right + 20, child.bottom + 20};
    // The 100 × 100 source is stretched to 140 × 140; being one colour, it looks the same at any
    // scale.
    ASSERT_EQ(primary->blt(&over, back.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // The child covers columns 50 to 149 and rows 30 to 129. The first two points are its opposite
    // corners, and the other three lie one pixel outside its left, right and top edges.
    EXPECT_EQ(shown(50, 30), 0xFFFF00u);
    EXPECT_EQ(shown(149, 129), 0xFFFF00u);
    EXPECT_EQ(shown(49, 30), 0xFF00FFu);
    EXPECT_EQ(shown(150, 129), 0xFF00FFu);
    EXPECT_EQ(shown(60, 29), 0xFF00FFu);

    // Everything that may draw through the window layer's screen goes first, then the screen is
    // taken out of use, and the windows are destroyed last.
    primary.reset();
    back.reset();
    clipper.reset();
    dd.reset();
    set_screen(nullptr);
    window = fixture_window;
    destroy_window(parent_window);
}

TEST_F(SdlDirectDrawTest, AnotherWindowTakingTheFocusTakesTheScreen) {
    if (std::string(SDL_GetCurrentVideoDriver()) != "x11") {
        GTEST_SKIP() << "needs a window manager to move the focus";
    }
    std::unique_ptr<DirectDraw> dd;
    ASSERT_EQ(direct_draw_create_ex(&dd), DD_OK);
    ASSERT_EQ(dd->set_cooperative_level(window_handle, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
    // The device counts as owning the screen only while its window has the focus, so the test
    // first makes sure of that.
    ASSERT_TRUE(pump_until([&] { return SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS; }));
    SurfaceDesc desc;
    desc.size = DDSURFACEDESC2_SIZE;
    desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.back_buffer_count = 1;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    std::unique_ptr<Surface> primary;
    ASSERT_EQ(dd->create_surface(desc, &primary), DD_OK);
    EXPECT_EQ(dd->test_cooperative_level(), DD_OK);

    SDL_Window* other = SDL_CreateWindow("other", 0, 0, 100, 100, SDL_WINDOW_SHOWN);
    ASSERT_NE(other, nullptr);
    SDL_RaiseWindow(other);
    SDL_SetWindowInputFocus(other);
    // Focus changes arrive as events, so the answer is polled. Once the screen is gone, a flip
    // must report the surface as lost rather than draw.
    EXPECT_TRUE(pump_until([&] { return dd->test_cooperative_level() == DDERR_NOEXCLUSIVEMODE; }));
    EXPECT_EQ(primary->flip(nullptr, DDFLIP_DONOTWAIT), DDERR_SURFACELOST);

    SDL_DestroyWindow(other);
    // Undoes a minimise, in case losing the focus caused one.
    SDL_RestoreWindow(window);
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
    EXPECT_TRUE(pump_until([&] { return dd->test_cooperative_level() == DD_OK; }));
    // Regaining the focus makes the device usable, but the surfaces stay lost until restored, so
    // this has to come before the flip.
    EXPECT_EQ(dd->restore_all_surfaces(), DD_OK);
    EXPECT_EQ(primary->flip(nullptr, DDFLIP_DONOTWAIT), DD_OK);
}

// Another program (xrandr here) changing the desktop's mode under a windowed device makes it
// answer DDERR_WRONGMODE, so that the show sets itself up again.
TEST_F(SdlDirectDrawTest, AModeSetByAnotherProgramIsAWrongMode) {
    if (!std::getenv("CFX_EXPECT_MODE")) GTEST_SKIP() << "needs a second mode on an X screen";
    ScreenMode desktop = screen->desktop_mode();
    // On a desktop already 800 wide the switch could not be noticed.
    ASSERT_NE(desktop.width, 800);
    std::unique_ptr<DirectDraw> dd;
    ASSERT_EQ(direct_draw_create_ex(&dd), DD_OK);
    ASSERT_EQ(dd->set_cooperative_level(window_handle, DDSCL_NORMAL), DD_OK);
    EXPECT_EQ(dd->test_cooperative_level(), DD_OK);

    // True only if xrandr started, ended within 10 s and exited with 0. The X server must have an
    // output called "screen" and know the mode by the name given.
    auto xrandr_mode = [](const std::string& mode) {
        Process p;
        int code = -1;
        return start_process({"xrandr", "--output", "screen", "--mode", mode}, &p) &&
               wait_process(p, 10000, &code) == WaitResult::ended && code == 0;
    };
    ASSERT_TRUE(xrandr_mode("800x600_60"));
    EXPECT_TRUE(pump_until([&] { return dd->test_cooperative_level() == DDERR_WRONGMODE; }));
    EXPECT_EQ(screen->desktop_mode().width, 800);
    // The mode belongs to the whole X server and would outlast this test. The checks just above
    // are EXPECTs, so a failure there does not skip putting the desktop back.
    ASSERT_TRUE(xrandr_mode(std::to_string(desktop.width) + "x" + std::to_string(desktop.height)));
    EXPECT_TRUE(pump_until([&] { return screen->desktop_mode().width == desktop.width; }));
}

}  // namespace
