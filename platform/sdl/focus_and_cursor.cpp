// The keyboard focus, the mouse capture, enabled windows, the cursor and the screen's metrics.

#include <SDL2/SDL.h>

#include <map>

#include "platform/sdl/screen_state.h"
#include "platform/window/message_queue.h"
#include "platform/window/virtual_keys.h"

// Keeps the keyboard focus, mouse capture, enabled state, cursor and screen metrics on top of the
// shared screen state, and passes to SDL just what the display has to act on. Focus and capture
// are stored as plain handles, so their getters look the handle up again and answer 0 once its
// window is gone. Focus and enable changes are written first and announced afterwards, so a
// handler that asks sees the new state. Cursor changes end in one helper that brings SDL in line
// with the stored shape and count.
WindowHandle get_foreground_window() {
    for (const auto& [handle, window] : screen_state().windows)
        if (window.top_level && window.has_focus) return handle;
    return 0;
}

// True means the raise was asked for, not that the window is in front: has_focus stays as it is
// here and follows with SDL's focus event.
bool set_foreground_window(WindowHandle handle) {
    ScreenWindow* window = find_screen_window(handle);
    if (!window || !window->sdl) return false;
    SDL_RaiseWindow(window->sdl);
    return true;
}

WindowHandle set_focus(WindowHandle window) {
    ScreenState& state = screen_state();
    WindowHandle previous = state.focus;
    // A handle that names no window leaves the focus where it is; 0 passes and clears it.
    if (window && !find_screen_window(window)) return previous;
    if (window == previous) return previous;
    state.focus = window;
    if (previous && find_screen_window(previous)) send_message(previous, WM_KILLFOCUS, window, 0);
    // Looked up again, since the handler of WM_KILLFOCUS may have destroyed the window.
    if (window && find_screen_window(window)) send_message(window, WM_SETFOCUS, previous, 0);
    return previous;
}

WindowHandle get_focus() {
    ScreenState& state = screen_state();
    return find_screen_window(state.focus) ? state.focus : 0;
}

WindowHandle set_capture(WindowHandle window) {
    ScreenState& state = screen_state();
    WindowHandle previous = state.capture;
    // An unknown handle is stored as 0, so it ends a capture instead of starting one.
    state.capture = find_screen_window(window) ? window : 0;
    if (state.open) SDL_CaptureMouse(state.capture ? SDL_TRUE : SDL_FALSE);
    return previous;
}

bool release_capture() {
    ScreenState& state = screen_state();
    state.capture = 0;
    if (state.open) SDL_CaptureMouse(SDL_FALSE);
    return true;
}

WindowHandle get_capture() {
    ScreenState& state = screen_state();
    return find_screen_window(state.capture) ? state.capture : 0;
}

bool enable_window(WindowHandle window, bool enable) {
    if (!is_own_window_handle(window) || !is_window(window)) return false;
    bool was_disabled = (style_of(window) & WS_DISABLED) != 0;
    // The answer is the earlier disabled state, not success: enabling an enabled window compares
    // false with false and answers false, with no message sent.
    if (was_disabled == !enable) return was_disabled;
    set_style_bits(window, WS_DISABLED, !enable);
    if (!enable && screen_state().focus == window) set_focus(0);
    send_message(window, WM_ENABLE, enable ? 1 : 0, 0);
    return was_disabled;
}

bool is_window_enabled(WindowHandle window) {
    return is_window(window) && !(style_of(window) & WS_DISABLED);
}

// Answers from the modifiers translate_key recorded with a key event, not from the keyboard
// itself; keys other than these three count as up.
bool is_key_down(uint32_t virtual_key) {
    uint16_t mods = screen_state().modifiers;
    switch (virtual_key) {
        case VK_SHIFT:
            return (mods & KMOD_SHIFT) != 0;
        case VK_CONTROL:
            return (mods & KMOD_CTRL) != 0;
        case VK_MENU:
            return (mods & KMOD_ALT) != 0;
        default:
            return false;
    }
}

// The id itself serves as the handle, which is why apply_cursor can switch on it.
CursorHandle load_cursor(uintptr_t id) {
    switch (id) {
        case IDC_ARROW:
        case IDC_IBEAM:
        case IDC_WAIT:
        case IDC_CROSS:
        case IDC_HAND:
        case IDC_HELP:
            return id;
        default:
            return 0;
    }
}

namespace {

void apply_cursor() {
    ScreenState& state = screen_state();
    if (!state.open) return;
    // One SDL cursor for each handle, made at first use and kept while the program runs.
    static std::map<CursorHandle, SDL_Cursor*> made;
    // Hides add up: from a count of 0, two calls of show_cursor(false) give -2, and two shows are
    // needed before the cursor is back.
    if (state.cursor && state.cursor_count >= 0) {
        SDL_SystemCursor kind = SDL_SYSTEM_CURSOR_ARROW;
        switch (state.cursor) {
            case IDC_IBEAM:
                kind = SDL_SYSTEM_CURSOR_IBEAM;
                break;
            case IDC_WAIT:
                kind = SDL_SYSTEM_CURSOR_WAIT;
                break;
            case IDC_CROSS:
                kind = SDL_SYSTEM_CURSOR_CROSSHAIR;
                break;
            case IDC_HAND:
                kind = SDL_SYSTEM_CURSOR_HAND;
                break;
            default:  // the help cursor has no SDL shape of its own
                break;
        }
        // A reference into the map, so the creation below fills the cache; a failed one leaves
        // null and is tried again next time.
        SDL_Cursor*& cursor = made[state.cursor];
        if (!cursor) cursor = SDL_CreateSystemCursor(kind);
        if (cursor && SDL_GetCursor() != cursor) SDL_SetCursor(cursor);
        if (SDL_ShowCursor(SDL_QUERY) != SDL_ENABLE) SDL_ShowCursor(SDL_ENABLE);
    } else if (SDL_ShowCursor(SDL_QUERY) != SDL_DISABLE) {
        SDL_ShowCursor(SDL_DISABLE);
    }
}

}  // namespace

CursorHandle set_cursor(CursorHandle cursor) {
    ScreenState& state = screen_state();
    CursorHandle previous = state.cursor;
    state.cursor = cursor;
    apply_cursor();
    return previous;
}

int show_cursor(bool show) {
    ScreenState& state = screen_state();
    state.cursor_count += show ? 1 : -1;
    apply_cursor();
    return state.cursor_count;
}

bool get_cursor_pos(Point* point) {
    if (!point || !screen_state().open) return false;
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    *point = Point{x, y};
    return true;
}

int get_system_metrics(int index) {
    // The size answered while the screen is not open or SDL tells no desktop mode.
    int width = 640, height = 480;
    SDL_DisplayMode mode;
    if (screen_state().open && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        width = mode.w;
        height = mode.h;
    }
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXFULLSCREEN:
            return width;
        case SM_CYSCREEN:
        case SM_CYFULLSCREEN:
            return height;
        case SM_CYMENU:
            return menu_bar_height;
        default:  // frames, borders and captions are the window manager's
            return 0;
    }
}

bool system_parameters_info(uint32_t action, uint32_t uparam, void* param, uint32_t flags) {
    (void)uparam, (void)flags;
    if (action != SPI_GETWORKAREA || !param) return false;
    Rect* rect = static_cast<Rect*>(param);
    SDL_Rect usable;
    // SDL gives a corner and a size, the caller gets edges: usable bounds at (0, 30) of 1920 by
    // 1050 become 0, 30, 1920, 1080.
    if (screen_state().open && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        *rect = Rect{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    } else {
        *rect = Rect{0, 0, get_system_metrics(SM_CXSCREEN), get_system_metrics(SM_CYSCREEN)};
    }
    return true;
}
