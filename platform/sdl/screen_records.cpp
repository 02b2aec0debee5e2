// The backend's records of windows on the screen and the pixels of their native windows.

#include <SDL2/SDL.h>

#include <vector>

#include "platform/gdi/sdl_pixel_format.h"
#include "platform/sdl/screen_state.h"

ScreenState& screen_state() {
    static ScreenState state;
    return state;
}

Display* own_display() {
    return static_cast<Display*>(screen_state().own_display);
}

// The pointer leads into the map: adding other windows leaves it valid, erasing this one does not.
ScreenWindow* find_screen_window(WindowHandle window) {
    ScreenState& state = screen_state();
    auto it = state.windows.find(window);
    return it == state.windows.end() ? nullptr : &it->second;
}

ScreenWindow* top_level_of(WindowHandle window) {
    for (ScreenWindow* w = find_screen_window(window); w; w = find_screen_window(w->parent))
        if (w->top_level || w->foreign || !w->parent) return w;
    // Reached when the window, or a parent on the way up, has no record.
    return nullptr;
}

WindowHandle window_of_sdl(uint32_t sdl_window_id) {
    SDL_Window* sdl = SDL_GetWindowFromID(sdl_window_id);
    if (!sdl) return 0;
    // The handle itself is stored as the pointer value, not the address of one. It is looked up
    // before it is returned, so one whose record is gone gives 0.
    WindowHandle handle = WindowHandle(reinterpret_cast<uintptr_t>(SDL_GetWindowData(sdl, "cfx")));
    return find_screen_window(handle) ? handle : 0;
}

int shown_bar_height(const ScreenWindow& window) {
    return window.top_level && window.menu && !window.full_screen ? menu_bar_height : 0;
}

// Sums the offsets up to the top window, whose own rect is left out because its place on the
// screen does not matter inside its pixels. A child at (10, 20) directly in a window with a shown
// menu bar gets (10, 20 + menu_bar_height).
Point client_origin_in_native(WindowHandle handle) {
    Point origin;
    for (ScreenWindow* w = find_screen_window(handle); w; w = find_screen_window(w->parent)) {
        if (w->top_level || w->foreign || !w->parent) {
            origin.y += shown_bar_height(*w);
            break;
        }
        origin.x += w->rect.left;
        origin.y += w->rect.top;
    }
    return origin;
}

bool native_pixels(ScreenWindow& top, PixelView* view) {
    if (!top.sdl) return false;
    // Asked for on each call, since SDL invalidates the surface when the window is resized; a view
    // should not be kept across that.
    SDL_Surface* surface = SDL_GetWindowSurface(top.sdl);
    if (!surface || !surface->pixels) return false;
    PixelLayout layout;
    if (!layout_of_sdl_format(surface->format->format, &layout)) return false;
    view->top = static_cast<uint8_t*>(surface->pixels);
    view->width = surface->w;
    view->height = surface->h;
    view->row_step = surface->pitch;
    view->layout = layout;
    return true;
}

void show_native_rect(ScreenWindow& top, const Rect& rect) {
    if (!top.sdl) return;
    PixelView view;
    if (!native_pixels(top, &view)) return;
    // Clipped because the rectangle may reach past the surface.
    Rect r = intersect_rect(rect, view.bounds());
    if (r.empty()) return;
    SDL_Rect sdl_rect{r.left, r.top, r.width(), r.height()};
    SDL_UpdateWindowSurfaceRects(top.sdl, &sdl_rect, 1);
}

void invalidate_tree(WindowHandle window) {
    ScreenState& state = screen_state();
    invalidate_window(window);
    std::vector<WindowHandle> children;
    // The children are gathered first, so that the map is not being iterated while the recursion
    // runs. A hidden child is left out with everything below it.
    for (const auto& [handle, w] : state.windows)
        if (w.parent == window && w.visible) children.push_back(handle);
    for (WindowHandle child : children)
        invalidate_tree(child);
}

bool window_in_tree(WindowHandle window, WindowHandle root) {
    for (WindowHandle w = window; w; w = get_parent(w))
        if (w == root) return true;
    return false;
}

bool lock_window_pixels(WindowHandle handle, PixelView* view) {
    ScreenWindow* top = top_level_of(handle);
    ScreenWindow* window = find_screen_window(handle);
    if (!top || !window || !view || !is_window_visible(handle)) return false;
    PixelView whole;
    if (!native_pixels(*top, &whole)) return false;
    Rect client;
    get_client_rect(handle, &client);
    Point origin = client_origin_in_native(handle);
    client = offset_rect(client, origin.x, origin.y);
    Rect inside = intersect_rect(client, whole.bounds());
    // The view's first pixel must be the client's (0, 0), so a client area cut at the left or top
    // is refused. One cut at the right or bottom only gets a smaller view: 300 wide at x 0 in a
    // native window 280 wide gives 280.
    if (inside.empty() || inside.left != client.left || inside.top != client.top) return false;
    *view = sub_view(whole, inside);
    return true;
}

// Releases nothing: it puts the changed part, given in client coordinates, on the screen. An empty
// rectangle shows nothing, so drawn pixels have to be reported here.
void unlock_window_pixels(WindowHandle handle, const Rect& changed) {
    ScreenWindow* top = top_level_of(handle);
    if (!top || changed.empty()) return;
    Point origin = client_origin_in_native(handle);
    show_native_rect(*top, offset_rect(changed, origin.x, origin.y));
}

void* native_sdl_window(WindowHandle handle) {
    ScreenWindow* top = top_level_of(handle);
    // A child gets the native window of its top window, and the result is also null while that one
    // has not been made.
    return top ? top->sdl : nullptr;
}
