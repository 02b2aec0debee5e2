/*
 * Implements Screen by passing calls on: mode and monitor questions go to the shared SdlScreen,
 * window questions to the window layer. The one decision made here is how a frame is drawn.
 * lock_frame picks shared images or the window's pixels, and show_frame follows that pick through
 * the state in frames_, so the two must be called in pairs.
 */
#include "platform/ddraw/window_screen.h"

#include <SDL2/SDL.h>

#include "platform/ddraw/sdl_screen.h"
#include "platform/sdl/screen_windows.h"

// Without SDL video the answer is a fixed 640x480 at 32 bits with an empty layout, and GDI's
// device caps are not updated, since SdlScreen does that.
ScreenMode WindowScreen::desktop_mode() {
    SdlScreen* sdl = default_sdl_screen();
    return sdl ? sdl->desktop_mode() : ScreenMode{640, 480, 32, 0, PixelLayout{}};
}

std::vector<ScreenMode> WindowScreen::monitor_modes() {
    SdlScreen* sdl = default_sdl_screen();
    return sdl ? sdl->monitor_modes() : std::vector<ScreenMode>{};
}

std::vector<Rect> WindowScreen::monitors() {
    SdlScreen* sdl = default_sdl_screen();
    return sdl ? sdl->monitors() : Screen::monitors();
}

bool WindowScreen::enter_full_screen(WindowHandle window, int width, int height, int refresh_rate) {
    return enter_window_full_screen(window, width, height, refresh_rate);
}

// The images were made for the full-screen window, so they are released before the window layer
// changes it back.
void WindowScreen::leave_full_screen(WindowHandle window) {
    frames_.forget(window);
    leave_window_full_screen(window);
}

bool WindowScreen::holds_screen(WindowHandle window) {
    return window_holds_screen(window);
}

bool WindowScreen::client_rect(WindowHandle window, Rect* rect) {
    return client_rect_on_screen(window, rect);
}

bool WindowScreen::lock_framebuffer(WindowHandle window, PixelView* view) {
    return lock_window_pixels(window, view);
}

void WindowScreen::unlock_framebuffer(WindowHandle window, const Rect& changed) {
    unlock_window_pixels(window, changed);
}

bool WindowScreen::lock_frame(WindowHandle window, PixelView* view) {
    // Only a top-level window whose client area is all of its native window.
    auto* native = static_cast<SDL_Window*>(native_sdl_window(window));
    Rect client;
    int width = 0, height = 0;
    if (native) SDL_GetWindowSize(native, &width, &height);
    // The images cover the whole native window, so the client area must match it exactly: with a
    // 1024x768 window and a 1024x748 client area, the frame would paint over the remaining 20
    // rows. frames_.lock stands last so that images are made only for a window that passed the
    // other tests.
    if (native && get_parent(window) == 0 && get_client_rect(window, &client) &&
        client.width() == width && client.height() == height && frames_.lock(window, native, view))
        return true;
    return lock_framebuffer(window, view);
}

void WindowScreen::show_frame(WindowHandle window, const Rect& changed) {
    if (!frames_.show(window, changed)) unlock_framebuffer(window, changed);
}

// Converts both corners of the client area separately. rect is written only on success, and an
// empty client area still counts as success.
bool client_rect_on_screen(WindowHandle window, Rect* rect) {
    if (!is_window_visible(window)) return false;
    Rect client;
    if (!get_client_rect(window, &client)) return false;
    Point top_left{client.left, client.top};
    Point bottom_right{client.right, client.bottom};
    if (!client_to_screen(window, &top_left) || !client_to_screen(window, &bottom_right))
        return false;
    *rect = Rect{top_left.x, top_left.y, bottom_right.x, bottom_right.y};
    return true;
}
