/*
 * Puts the drawing interface of Screen on plain SDL windows. create() starts SDL's video and
 * publishes the desktop's size and depth to GDI; attach_window then ties a handle to its SDL
 * window, and the window methods look that window up through native_of. A frame goes from
 * lock_frame to show_frame, by way of frames_ when it has images for the window and otherwise by
 * way of the locked window surface kept in locked_. Full-screen state is spread over had_focus_
 * and frames_, so leaving full screen and detaching clear both.
 */
#include "platform/ddraw/sdl_screen.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/ddraw/x11_desktop.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/sdl_pixel_format.h"
#include "platform/sdl/x11_palette.h"

std::unique_ptr<SdlScreen> SdlScreen::create() {
    // Must be set before the first window surface is made.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL counts the starts of a subsystem. A failed start returns before an SdlScreen exists, so
    // the destructor gives back only a start that succeeded.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    use_palette_visual();
    std::unique_ptr<SdlScreen> screen(new SdlScreen());
    screen->desktop_mode();  // tells GDI the screen's size and depth
    return screen;
}

SdlScreen::~SdlScreen() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlScreen::attach_window(WindowHandle window, SDL_Window* native) {
    give_fixed_palette(native);
    attached_[window] = native;
}

// Drops the handle's images and focus record along with the mapping, so a later window under the
// same handle starts afresh. The SDL window itself is not destroyed here; it stays the caller's.
void SdlScreen::detach_window(WindowHandle window) {
    frames_.forget(window);
    attached_.erase(window);
    had_focus_.erase(window);
}

SDL_Window* SdlScreen::native_of(WindowHandle window) const {
    auto it = attached_.find(window);
    return it == attached_.end() ? nullptr : it->second;
}

// Starts from a 640x480, 32-bit default and replaces what can be learned, so there is a usable
// mode even when SDL reports none. Each call also hands the result to GDI, which keeps the device
// caps in step with the mode last returned.
ScreenMode SdlScreen::desktop_mode() {
    ScreenMode mode{640, 480, 32, 0, layout_rgb32()};
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) == 0) {
        PixelLayout layout;
        if (layout_of_sdl_format(window_pixel_format(m.format), &layout)) {
            mode = ScreenMode{m.w, m.h, layout.bits_per_pixel, m.refresh_rate, layout};
        } else {
            // The pixel format has no layout here, so only the size is taken: a 1920x1080 desktop
            // becomes 1920x1080 with the default 32 bits and refresh rate 0.
            mode.width = m.w;
            mode.height = m.h;
        }
        // A mode set by another program since SDL started is seen only by the server.
        const char* driver = SDL_GetCurrentVideoDriver();
        int width = 0, height = 0;
        if (driver && std::strcmp(driver, "x11") == 0 && x11_screen_size(&width, &height)) {
            // Only the size is replaced; depth, layout and refresh rate stay as SDL gave them.
            mode.width = width;
            mode.height = height;
        }
    }
    set_screen_device_caps(DeviceCaps{mode.width, mode.height, mode.bits_per_pixel, 1});
    return mode;
}

// SDL lists a size once for each pixel format and refresh rate. Formats are left out here: 800x600
// at 60 Hz in two formats gives one entry, while 60 and 75 Hz give two. Listed modes carry 0 bits
// per pixel and an empty layout.
std::vector<ScreenMode> SdlScreen::monitor_modes() {
    std::vector<ScreenMode> modes;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
        bool seen = false;
        for (const ScreenMode& known : modes) {
            seen |=
                known.width == m.w && known.height == m.h && known.refresh_rate == m.refresh_rate;
        }
        if (!seen) modes.push_back(ScreenMode{m.w, m.h, 0, m.refresh_rate, PixelLayout{}});
    }
    // The desktop may be missing from the list, for instance when the X server reports a size SDL
    // does not know. It is then added with its real depth and layout. If SDL's count is an error
    // (negative), the loop above does nothing and the desktop is the only mode.
    ScreenMode desktop = desktop_mode();
    bool has_desktop = false;
    for (const ScreenMode& known : modes) {
        has_desktop |= known.width == desktop.width && known.height == desktop.height &&
                       known.refresh_rate == desktop.refresh_rate;
    }
    if (!has_desktop) modes.push_back(desktop);
    return modes;
}

std::vector<Rect> SdlScreen::monitors() {
    std::vector<Rect> found;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0 && x11_monitors(&found)) return found;
    // SDL's displays, where the server cannot tell (SDL counts an X screen's outputs, not the
    // monitors RandR makes of them).
    for (int i = 0, count = SDL_GetNumVideoDisplays(); i < count; ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
        const Rect r{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
        if (!r.empty()) found.push_back(r);
    }
    return found.empty() ? Screen::monitors() : found;
}

// Tries the desktop's own mode first, then the first listed mode of the exact size. A refresh rate
// of 0 accepts whatever rate comes first; another value must match exactly. False when no mode
// fits: there is no scaling to a nearby size.
bool SdlScreen::enter_full_screen(WindowHandle window, int width, int height, int refresh_rate) {
    SDL_Window* native = native_of(window);
    if (!native) return false;
    // Focus held before this call must not count, or holds_screen could report the screen lost
    // before the window had its first focus in full screen.
    had_focus_[window] = false;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return false;
    if (width == desktop.w && height == desktop.h &&
        (refresh_rate == 0 || refresh_rate == desktop.refresh_rate)) {
        // The desktop's own mode: cover the screen without touching the mode.
        return SDL_SetWindowFullscreen(native, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    }
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w != width || m.h != height) continue;
        if (refresh_rate != 0 && m.refresh_rate != refresh_rate) continue;
        // The SDL_WINDOW_FULLSCREEN bit is also part of SDL_WINDOW_FULLSCREEN_DESKTOP, so this
        // catches both kinds. The window goes back to a normal one before its new mode is set.
        if (SDL_GetWindowFlags(native) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(native, 0);
        if (SDL_SetWindowDisplayMode(native, &m) != 0) return false;
        return SDL_SetWindowFullscreen(native, SDL_WINDOW_FULLSCREEN) == 0;
    }
    return false;
}

void SdlScreen::leave_full_screen(WindowHandle window) {
    frames_.forget(window);
    SDL_Window* native = native_of(window);
    if (native) SDL_SetWindowFullscreen(native, 0);
    had_focus_.erase(window);
}

// The answer depends on earlier calls, because focus is recorded only when this is asked. Without
// focus so far: true; focused: true; focus lost after that: false; focused again: true. A
// minimized or hidden window does not hold the screen, and its record is left as it was.
bool SdlScreen::holds_screen(WindowHandle window) {
    SDL_Window* native = native_of(window);
    if (!native) return false;
    Uint32 flags = SDL_GetWindowFlags(native);
    if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) return false;
    bool& had_focus = had_focus_[window];
    if (flags & SDL_WINDOW_INPUT_FOCUS) {
        had_focus = true;
        return true;
    }
    // A window that never had the focus (no window manager gives it) keeps the screen; one that
    // had it and lost it to another window does not.
    return !had_focus;
}

// Turns position and size into edges: a 640x480 window at (100, 50) gives {100, 50, 740, 530}. An
// empty window also returns false, though rect has been written by then.
bool SdlScreen::client_rect(WindowHandle window, Rect* rect) {
    SDL_Window* native = native_of(window);
    if (!native || (SDL_GetWindowFlags(native) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)))
        return false;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(native, &x, &y);
    SDL_GetWindowSize(native, &w, &h);
    *rect = Rect{x, y, x + w, y + h};
    return !rect->empty();
}

// The view points straight into the window's surface, which SDL owns, so its pixels are to be used
// only until unlock_framebuffer. On false nothing is locked or recorded, and no unlock is owed.
bool SdlScreen::lock_framebuffer(WindowHandle window, PixelView* view) {
    SDL_Window* native = native_of(window);
    SDL_Surface* surface = native ? SDL_GetWindowSurface(native) : nullptr;
    if (!surface || surface->w <= 0 || surface->h <= 0) return false;
    PixelLayout layout;
    if (!layout_of_sdl_format(surface->format->format, &layout)) return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    *view = PixelView{static_cast<uint8_t*>(surface->pixels), surface->w, surface->h,
                      surface->pitch, layout};
    locked_[window] = surface;
    return true;
}

// Without a matching lock this does nothing. The surface comes from locked_ and not from SDL
// again, so the one unlocked is the one that was locked.
void SdlScreen::unlock_framebuffer(WindowHandle window, const Rect& changed) {
    auto it = locked_.find(window);
    if (it == locked_.end()) return;
    SDL_Surface* surface = it->second;
    locked_.erase(it);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_Window* native = native_of(window);
    // The lock is already released at this point, so an empty change or a detached window ends the
    // frame without showing anything.
    if (!native || changed.empty()) return;
    SDL_Rect r{changed.left, changed.top, changed.width(), changed.height()};
    SDL_UpdateWindowSurfaceRects(native, &r, 1);
}

// The framebuffer is locked only when frames_ has no image to lend, so a frame holds one of the
// two, not both.
bool SdlScreen::lock_frame(WindowHandle window, PixelView* view) {
    return frames_.lock(window, native_of(window), view) || lock_framebuffer(window, view);
}

// frames_ remembers whether it lent the image for this frame. Its false sends the frame down the
// framebuffer path, which matches the choice lock_frame made.
void SdlScreen::show_frame(WindowHandle window, const Rect& changed) {
    if (!frames_.show(window, changed)) unlock_framebuffer(window, changed);
}

// create() runs once, on the first call. A failure is kept too: later calls return nullptr without
// starting video again.
SdlScreen* default_sdl_screen() {
    static const std::unique_ptr<SdlScreen> screen = SdlScreen::create();
    return screen.get();
}
