// Full screen for a top-level window, and what a window manager does when it ends.

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include "platform/sdl/screen_state.h"
#include "platform/sdl/x11_palette.h"

namespace {

// A window manager gives a window leaving full screen the placement it remembers, some time
// after we asked; a placement we set before that would be undone. Waits (at most half a second)
// until the server shows the window smaller than the screen again.
void wait_for_window_manager_restore(SDL_Window* sdl) {
    Display* display = own_display();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!display || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return;
    const int screen_width = DisplayWidth(display, DefaultScreen(display));
    const int screen_height = DisplayHeight(display, DefaultScreen(display));
    for (int i = 0; i < 50; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return;
        if (attributes.width < screen_width || attributes.height < screen_height) break;
        SDL_Delay(10);
    }
    SDL_PumpEvents();
}

// SDL puts the pointer back at its old place inside the window once full screen is entered or
// left, which moves it on the screen whenever the window itself moved or changed size. The
// pointer is the user's: it stays where it was on the screen.
class PointerKept {
  public:
    PointerKept() { SDL_GetGlobalMouseState(&x_, &y_); }
    ~PointerKept() {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        if (x != x_ || y != y_) SDL_WarpMouseGlobal(x_, y_);
    }
    PointerKept(const PointerKept&) = delete;
    PointerKept& operator=(const PointerKept&) = delete;

  private:
    int x_ = 0, y_ = 0;
};

// A window covering the desktop at the X screen's own size goes over every monitor; other sizes
// and rates are modes of one monitor. The rate the desktop runs at is no change of mode: a show
// asks for the current mode with it wherever the server tells a rate (a real monitor, XWayland).
bool covers_whole_screen(const ScreenWindow& window, int width, int height, int refresh_rate,
                         int desktop_rate) {
    Display* display = own_display();
    if (!window.covers_desktop || !screen_state().x11 || !display ||
        (refresh_rate != 0 && refresh_rate != desktop_rate)) {
        return false;
    }
    // Asked of the server: the size Xlib keeps from the connection's start may be old.
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &w, &h, &border, &depth))
        return false;
    return int(w) == width && int(h) == height;
}

// Puts the window over the whole screen. It is outside the window manager's care, so it neither
// gets the keyboard from it nor is kept from covering several monitors: it takes the focus itself
// (and with it the keyboard grab), and on a palettised screen it shows its colormap itself.
void cover_screen(ScreenWindow& window, int width, int height) {
    if (SDL_GetWindowFlags(window.sdl) & SDL_WINDOW_FULLSCREEN)
        SDL_SetWindowFullscreen(window.sdl, 0);
    SDL_SetWindowPosition(window.sdl, 0, 0);
    SDL_SetWindowSize(window.sdl, width, height);
    SDL_ShowWindow(window.sdl);
    SDL_SetWindowInputFocus(window.sdl);
    install_fixed_palette(window.sdl);
}

}  // namespace

void set_covers_desktop(WindowHandle handle) {
    ScreenWindow* window = find_screen_window(handle);
    if (window && window->top_level) window->covers_desktop = true;
}

bool enter_window_full_screen(WindowHandle handle, int width, int height, int refresh_rate) {
    ScreenWindow* window = find_screen_window(handle);
    if (!window || !window->top_level) return false;
    if (!window->sdl && !show_window(handle, SW_SHOW) && !find_screen_window(handle)) return false;
    window = find_screen_window(handle);
    if (!window || !window->sdl) return false;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return false;
    const PointerKept pointer;
    int result = 0;
    if (covers_whole_screen(*window, width, height, refresh_rate, desktop.refresh_rate)) {
        cover_screen(*window, width, height);
    } else if (width == desktop.w && height == desktop.h &&
               (refresh_rate == 0 || refresh_rate == desktop.refresh_rate)) {
        result = SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_DisplayMode wanted = desktop, found;
        wanted.w = width;
        wanted.h = height;
        wanted.refresh_rate = refresh_rate;
        if (!SDL_GetClosestDisplayMode(0, &wanted, &found) || found.w != width || found.h != height)
            return false;
        if (SDL_SetWindowDisplayMode(window->sdl, &found) != 0) return false;
        result = SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN);
    }
    if (result != 0) return false;
    window->full_screen = true;
    // Raised and given the keyboard now; losing the focus later takes the screen away.
    window->has_focus = true;
    window->rect = Rect{0, 0, width, height};
    SDL_ShowWindow(window->sdl);
    SDL_RaiseWindow(window->sdl);
    SDL_SetWindowKeyboardGrab(window->sdl, SDL_TRUE);
    SDL_DisableScreenSaver();
    invalidate_tree(handle);
    return true;
}

void leave_window_full_screen(WindowHandle handle) {
    ScreenWindow* window = find_screen_window(handle);
    if (!window || !window->sdl || !window->full_screen) return;
    SDL_SetWindowKeyboardGrab(window->sdl, SDL_FALSE);
    if (window->covers_desktop && screen_state().x11 &&
        !(SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_FULLSCREEN)) {
        // No window manager takes it back: it stays where it is until it is placed anew.
        window->full_screen = false;
        SDL_EnableScreenSaver();
        return;
    }
    const PointerKept pointer;
    SDL_SetWindowFullscreen(window->sdl, 0);
    window->full_screen = false;
    wait_for_window_manager_restore(window->sdl);
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    SDL_GetWindowSize(window->sdl, &w, &h);
    window->rect = Rect{x, y, x + w, y + h};
    SDL_EnableScreenSaver();
    apply_style(*window);
    draw_menu_bar(*window, -1);
    invalidate_tree(handle);
}

bool window_holds_screen(WindowHandle handle) {
    ScreenWindow* window = find_screen_window(handle);
    if (!window) return false;
    if (!window->full_screen) return true;
    if (window->minimized || !window->sdl) return false;
    if (screen_state().driver != "x11") return true;  // nothing can take it away there
    return window->has_focus;
}
