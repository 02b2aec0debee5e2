// Showing, placing and sizing windows on the screen, and the native windows behind top-level
// windows.

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/sdl/screen_state.h"
#include "platform/sdl/x11_palette.h"
#include "platform/window/message_queue.h"
#include "platform/window/window_backend.h"

uint32_t style_of(WindowHandle window) {
    return uint32_t(get_window_long_ptr(window, GWL_STYLE));
}

void set_style_bits(WindowHandle window, uint32_t bits, bool on) {
    uint32_t style = style_of(window);
    set_window_long_ptr(window, GWL_STYLE, intptr_t(on ? style | bits : style & ~bits));
}

namespace {

// The size limits the window's procedure asks for (outer size).
MinMaxInfo min_max_info(WindowHandle window) {
    // The limits are filled in before the message goes out, so a procedure that leaves them alone
    // yields 1 by 1 up to 32767 by 32767.
    MinMaxInfo info;
    info.min_track_size = Point{1, 1};
    info.max_track_size = Point{32767, 32767};
    info.max_size = info.max_track_size;
    send_message(window, WM_GETMINMAXINFO, 0, LParam(&info));
    return info;
}

}  // namespace

// Carries the styles and size limits over to the native window, leaving foreign and full-screen
// windows as they are. It sends WM_GETMINMAXINFO, so the window's procedure runs in the middle of
// it.
void apply_style(ScreenWindow& window) {
    if (!window.sdl || window.foreign || window.full_screen) return;
    uint32_t style = style_of(window.handle);
    uint32_t ex_style = uint32_t(get_window_long_ptr(window.handle, GWL_EXSTYLE));
    SDL_SetWindowBordered(window.sdl, (style & WS_CAPTION) ? SDL_TRUE : SDL_FALSE);
    MinMaxInfo info = min_max_info(window.handle);
    // Equal limits leave no size to choose, so the native window is not resizable even with
    // WS_THICKFRAME.
    bool fixed = info.min_track_size == info.max_track_size;
    SDL_SetWindowResizable(window.sdl, (style & WS_THICKFRAME) && !fixed ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowMinimumSize(window.sdl, std::max(1, info.min_track_size.x),
                             std::max(1, info.min_track_size.y));
    SDL_SetWindowMaximumSize(window.sdl, std::max(1, info.max_track_size.x),
                             std::max(1, info.max_track_size.y));
    SDL_SetWindowAlwaysOnTop(window.sdl, (ex_style & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
}

// Makes the native window on first need and keeps an existing one. Fails for child windows, while
// the screen is not open, and when SDL cannot create the window.
bool make_native(ScreenWindow& window) {
    if (window.sdl) return true;
    if (!window.top_level || !screen_state().open) return false;
    // Created hidden, so that palette and style are in place before show_window brings it up.
    uint32_t flags = SDL_WINDOW_HIDDEN;
    std::string title = window_text(window.handle);
    // The hint is read as the native window is made, and only then.
    if (window.covers_desktop) SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "1");
    window.sdl = SDL_CreateWindow(title.c_str(), window.rect.left, window.rect.top,
                                  std::max(1, window.rect.width()),
                                  std::max(1, window.rect.height()), flags);
    if (window.covers_desktop) SDL_ResetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT);
    if (!window.sdl) return false;
    give_fixed_palette(window.sdl);
    SDL_SetWindowData(window.sdl, "cfx", reinterpret_cast<void*>(uintptr_t(window.handle)));
    set_native_window(window.handle, window.sdl);
    apply_style(window);
    watch_visibility(window);
    return true;
}

// Queues the client size rather than sending it, so the procedure sees it when the queue is read.
// A minimized window reports 0 by 0.
void post_size(const ScreenWindow& window) {
    Rect client;
    if (!get_client_rect(window.handle, &client)) return;
    post_message(window.handle, WM_SIZE, window.minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
                 window.minimized ? 0 : make_point_lparam(client.right, client.bottom));
}

void post_move(const ScreenWindow& window) {
    Point origin;
    if (window.top_level) {
        // A top-level window reports its client origin on the screen, below the menu bar: at (50,
        // 100) with a bar 20 high it posts (50, 120). A child reports its place in its parent.
        client_to_screen(window.handle, &origin);
    } else {
        origin = Point{window.rect.left, window.rect.top};
    }
    post_message(window.handle, WM_MOVE, 0, make_point_lparam(origin.x, origin.y));
}

// Returns whether the window was visible before, not whether the call succeeded.
bool show_window(WindowHandle handle, int command) {
    ScreenWindow* window = find_screen_window(handle);
    if (!window) return false;
    bool was_visible = window->visible;
    bool show = command != SW_HIDE;
    // The native window comes first: if it cannot be made, neither the visible flag nor WS_VISIBLE
    // changes.
    if (window->top_level && show && !make_native(*window)) return was_visible;
    if (show != was_visible) {
        window->visible = show;
        set_style_bits(handle, WS_VISIBLE, show);
        send_message(handle, WM_SHOWWINDOW, show ? 1 : 0, 0);
        // The WM_SHOWWINDOW handler may have destroyed the window, so the pointer is fetched anew.
        window = find_screen_window(handle);
        if (!window) return was_visible;
    }
    if (window->top_level && window->sdl) {
        switch (command) {
            case SW_HIDE:
                SDL_HideWindow(window->sdl);
                break;
            case SW_SHOWMINIMIZED:
            case SW_MINIMIZE:
                SDL_ShowWindow(window->sdl);
                SDL_MinimizeWindow(window->sdl);
                break;
            case SW_RESTORE:
                SDL_ShowWindow(window->sdl);
                SDL_RestoreWindow(window->sdl);
                break;
            default:
                SDL_ShowWindow(window->sdl);
                if (command != SW_SHOWNA && command != SW_SHOWNOACTIVATE)
                    SDL_RaiseWindow(window->sdl);
                break;
        }
    }
    if (show && window->top_level) draw_menu_bar(*window, -1);
    if (show) invalidate_tree(handle);
    // A child that appears or goes changes what its parent shows in that place.
    if (!window->top_level && window->parent && show != was_visible)
        invalidate_tree(window->parent);
    return was_visible;
}

// Climbs the parents until one is hidden or no further window is found. For an unknown handle the
// loop body does not run, and the last line turns that into false.
bool is_window_visible(WindowHandle handle) {
    for (ScreenWindow* w = find_screen_window(handle); w; w = find_screen_window(w->parent))
        if (!w->visible) return false;
    return find_screen_window(handle) != nullptr;
}

bool is_iconic(WindowHandle handle) {
    ScreenWindow* window = find_screen_window(handle);
    return window && window->minimized;
}

bool update_window(WindowHandle handle) {
    if (!find_screen_window(handle)) return false;
    Message message;
    // Bounded, because a procedure that does not validate its window could keep getting WM_PAINT
    // and hold the loop here.
    for (int guard = 0; guard < 256; ++guard) {
        if (!peek_message(&message, handle, WM_PAINT, WM_PAINT, PM_REMOVE)) break;
        dispatch_message(&message);
    }
    return true;
}

// Brings the stored rect up to date, works out the new one, applies it to the native window, then
// sends WM_MOVE and WM_SIZE for what changed. Handlers run along the way and may destroy the
// window, which is why it is looked up again between steps.
bool set_window_pos(WindowHandle handle, WindowHandle insert_after, int x, int y, int width,
                    int height, uint32_t flags) {
    ScreenWindow* window = find_screen_window(handle);
    if (!window || window->foreign) return false;
    if (insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST) {
        if (!(flags & SWP_NOZORDER)) {
            uint32_t ex = uint32_t(get_window_long_ptr(handle, GWL_EXSTYLE));
            set_window_long_ptr(
                handle, GWL_EXSTYLE,
                intptr_t(insert_after == HWND_TOPMOST ? ex | WS_EX_TOPMOST : ex & ~WS_EX_TOPMOST));
        }
    }
    Rect old = window->rect;
    if (window->top_level && window->sdl && !window->full_screen) {
        int sx = 0, sy = 0;
        SDL_GetWindowPosition(window->sdl, &sx, &sy);
        // The window manager may have moved the window, so the position comes from SDL while the
        // stored size stays: a stored (0, 0, 300, 200) found at (40, 60) becomes (40, 60, 340,
        // 260).
        old = window->rect = Rect{sx, sy, sx + old.width(), sy + old.height()};
    }
    Rect next = old;
    if (!(flags & SWP_NOMOVE)) next = Rect{x, y, x + old.width(), y + old.height()};
    if (!(flags & SWP_NOSIZE)) {
        MinMaxInfo info = min_max_info(handle);
        window = find_screen_window(handle);
        if (!window) return false;
        // The lower bound is cut to the upper one, since std::clamp needs them in order: a minimum
        // of 300 with a maximum of 200 gives a width of 200.
        width = std::clamp(width, std::min(info.min_track_size.x, info.max_track_size.x),
                           info.max_track_size.x);
        height = std::clamp(height, std::min(info.min_track_size.y, info.max_track_size.y),
                            info.max_track_size.y);
        next.right = next.left + std::max(0, width);
        next.bottom = next.top + std::max(0, height);
    }
    // Stored before WM_MOVE and WM_SIZE go out, so handlers that ask for the rect get the new one.
    window->rect = next;
    if (window->top_level && window->sdl && !window->full_screen) {
        // The limits go first, because SDL holds a requested size to the window's current minimum
        // and maximum.
        apply_style(*window);
        if (next.width() != old.width() || next.height() != old.height())
            SDL_SetWindowSize(window->sdl, std::max(1, next.width()), std::max(1, next.height()));
        if (next.left != old.left || next.top != old.top)
            SDL_SetWindowPosition(window->sdl, next.left, next.top);
    }
    if (flags & SWP_SHOWWINDOW) show_window(handle, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW) show_window(handle, SW_HIDE);
    window = find_screen_window(handle);
    if (!window) return true;
    if (next.left != old.left || next.top != old.top) {
        Point origin{next.left, next.top + (window->top_level ? shown_bar_height(*window) : 0)};
        send_message(handle, WM_MOVE, 0, make_point_lparam(origin.x, origin.y));
    }
    window = find_screen_window(handle);
    if (window && (next.width() != old.width() || next.height() != old.height())) {
        Rect client;
        get_client_rect(handle, &client);
        send_message(handle, WM_SIZE, SIZE_RESTORED,
                     make_point_lparam(client.right, client.bottom));
        if (ScreenWindow* top = top_level_of(handle)) draw_menu_bar(*top, -1);
    }
    if (!(flags & SWP_NOREDRAW) && find_screen_window(handle)) {
        invalidate_tree(handle);
        if (!window->top_level && window->parent) invalidate_tree(window->parent);
    }
    return true;
}

bool move_window(WindowHandle window, int x, int y, int width, int height, bool repaint) {
    return set_window_pos(window, 0, x, y, width, height,
                          SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool get_window_rect(WindowHandle handle, Rect* rect) {
    ScreenWindow* window = find_screen_window(handle);
    if (!window || !rect) return false;
    if (window->foreign) {
        if (foreign_geometry(*window, &window->rect)) {
        }
        *rect = window->rect;
        return true;
    }
    if (window->top_level) {
        if (window->sdl && !window->full_screen) {
            int x = 0, y = 0;
            SDL_GetWindowPosition(window->sdl, &x, &y);
            window->rect = Rect{x, y, x + window->rect.width(), y + window->rect.height()};
        }
        *rect = window->rect;
        return true;
    }
    Point origin{window->rect.left, window->rect.top};
    // A child's rect is relative to its parent's client area. client_to_screen calls back into
    // get_window_rect for the parent, so the two climb together to the top-level window. A child
    // at (10, 20) in a window at (100, 50) with a bar 20 high lands at (110, 90).
    client_to_screen(window->parent, &origin);
    *rect =
        Rect{origin.x, origin.y, origin.x + window->rect.width(), origin.y + window->rect.height()};
    return true;
}

bool get_client_rect(WindowHandle handle, Rect* rect) {
    ScreenWindow* window = find_screen_window(handle);
    if (!window || !rect) return false;
    if (window->foreign) foreign_geometry(*window, &window->rect);
    // The menu bar is the one part of the rect that is not client area; a window shorter than its
    // bar gets height 0, not a negative one.
    int bar = shown_bar_height(*window);
    *rect = Rect{0, 0, window->rect.width(), std::max(0, window->rect.height() - bar)};
    return true;
}

// Adds the client origin to the given point instead of replacing it. Callers use that to convert a
// point, or start from (0, 0) to get the origin itself.
bool client_to_screen(WindowHandle handle, Point* point) {
    ScreenWindow* window = find_screen_window(handle);
    if (!window || !point) return false;
    Rect outer;
    get_window_rect(handle, &outer);
    point->x += outer.left;
    point->y += outer.top + shown_bar_height(*window);
    return true;
}

bool screen_to_client(WindowHandle handle, Point* point) {
    Point origin;
    if (!point || !client_to_screen(handle, &origin)) return false;
    point->x -= origin.x;
    point->y -= origin.y;
    return true;
}

bool adjust_window_rect(Rect* rect, uint32_t style, bool has_menu) {
    return adjust_window_rect_ex(rect, style, has_menu, 0);
}

// Moves just the top edge, so the rect grows upward by the menu bar and the bottom stays. A child
// style gets no room for a bar.
bool adjust_window_rect_ex(Rect* rect, uint32_t style, bool has_menu, uint32_t ex_style) {
    (void)ex_style;
    if (!rect) return false;
    // Frames and captions belong to the window manager; only the menu bar is ours.
    if (has_menu && !(style & WS_CHILD)) rect->top -= menu_bar_height;
    return true;
}
