// SDL events become the system's messages: keys with virtual-key codes, mouse input in client
// coordinates of the window under the pointer (or the capture), and what happens to the native
// windows (exposure, moves, sizes, activation, close requests).

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include "platform/sdl/screen_state.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/window/message_queue.h"
#include "platform/window/virtual_keys.h"

namespace {

// Turns SDL events into messages for our windows. translate_event picks a translator by event
// type; the key and mouse ones find the record of the native window, then the window inside it
// that should get the input, and post to that one. Window events bring the record's rect,
// minimized and has_focus up to date before they post. translate_key records the modifiers that
// mouse messages use later, and the flag for a lone Alt tap, which a mouse button or a lost focus
// cancels. Events of native windows without a record are dropped.
bool disabled(WindowHandle window) {
    return (uint32_t(get_window_long_ptr(window, GWL_STYLE)) & WS_DISABLED) != 0;
}

// The deepest shown, enabled child of the window at (x, y) of its client area; the point is
// made relative to the window returned.
WindowHandle child_at(WindowHandle window, int* x, int* y) {
    ScreenState& state = screen_state();
    // Goes down one level on each pass, until no child of the current window holds the point.
    for (;;) {
        WindowHandle found = 0;
        for (const auto& [handle, child] : state.windows) {
            if (child.parent != window || !child.visible || child.top_level) continue;
            // Right and bottom edges lie outside: a child from 10 to 20 takes x from 10 to 19. A
            // disabled child is passed over, so the point falls to a sibling beneath it or to the
            // parent.
            if (*x >= child.rect.left && *x < child.rect.right && *y >= child.rect.top &&
                *y < child.rect.bottom && !disabled(handle))
                found = handle;  // later children lie above earlier ones
        }
        if (!found) return window;
        // Child rects are relative to the parent, so the point is rebased for the next level: (50,
        // 40) over a child at (30, 20) goes on as (20, 20).
        ScreenWindow* child = find_screen_window(found);
        *x -= child->rect.left;
        *y -= child->rect.top;
        window = found;
    }
}

// Where keys typed into a native window go: the focus window when it lies in that window's
// tree, else the top-level window itself (for a foreign parent, its first child).
WindowHandle key_target(WindowHandle top) {
    ScreenState& state = screen_state();
    WindowHandle focus = get_focus();
    if (focus && window_in_tree(focus, top)) return focus;
    ScreenWindow* window = find_screen_window(top);
    if (window && window->foreign) {
        // With no child to take it, the answer is 0 and translate_key drops the key.
        for (const auto& [handle, child] : state.windows)
            if (child.parent == top) return handle;
        return 0;
    }
    return top;
}

uint32_t mouse_key_state(uint32_t buttons, uint16_t mods) {
    uint32_t state = 0;
    if (buttons & SDL_BUTTON_LMASK) state |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) state |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) state |= MK_MBUTTON;
    if (mods & KMOD_SHIFT) state |= MK_SHIFT;
    if (mods & KMOD_CTRL) state |= MK_CONTROL;
    return state;
}

void translate_key(const SDL_KeyboardEvent& key) {
    ScreenState& state = screen_state();
    WindowHandle top = window_of_sdl(key.windowID);
    if (!top) return;
    uint32_t vk = virtual_key_of(key.keysym);
    if (!vk) return;
    bool down = key.type == SDL_KEYDOWN;
    // Stored before the checks for a target or a disabled window, so the modifiers stay right for
    // is_key_down, accelerators and mouse messages even when this key is not delivered.
    state.modifiers = key.keysym.mod;
    bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    if (vk == VK_MENU) {
        // Auto-repeat must not set the flag again: with Alt held, another key pressed and Alt
        // repeating, the release would otherwise look like a lone tap.
        if (down && !key.repeat) state.alt_alone = true;
        // For the Alt key itself the context bit follows its own press and release, whatever the
        // event's modifiers say.
        alt = down;
    } else if (down) {
        state.alt_alone = false;
    }
    WindowHandle target = key_target(top);
    if (!target || disabled(top) || disabled(target)) return;
    if (vk == VK_MENU && !down) {
        // Names the window when nothing came between press and release of Alt; any other release
        // clears an earlier tap.
        state.alt_tap_window = state.alt_alone ? target : 0;
        state.alt_alone = false;
    }
    // Repeat count 1, the scan code, the context (Alt) bit, the previous state and transition.
    LParam data = 1 | LParam(key.keysym.scancode & 0xFF) << 16;
    if (alt) data |= LParam(1) << 29;
    // A release and a repeat both find the key already down.
    if (!down || key.repeat) data |= LParam(1) << 30;
    // Releasing a key of scan code 4 without Alt gives 1, 0x40000, bit 30 and bit 31, together
    // 0xC0040001 in the low 32 bits.
    if (!down) data |= LParam(1u << 31);
    // The release of Alt is named separately because alt has just become false for it; F10 counts
    // as a system key without Alt too.
    bool system = alt || vk == VK_F10 || (vk == VK_MENU && !down);
    uint32_t message =
        down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    post_message(target, message, vk, data);
}

// The window a mouse event at (x, y) of the native window goes to, with the point made client
// coordinates of it; *hit says whether the point lies on the menu bar.
WindowHandle mouse_target(WindowHandle top, int* x, int* y, int* hit) {
    ScreenWindow* window = find_screen_window(top);
    int bar = window ? shown_bar_height(*window) : 0;
    *hit = HTCLIENT;
    // A capture comes before the bar test, so a captured pointer over the menu bar still reports
    // HTCLIENT.
    if (WindowHandle capture = get_capture()) {
        Point origin;
        Point point{*x, *y};
        Point native = client_origin_in_native(capture);
        // In the same native window a subtraction is enough: an event at (100, 60) with the
        // capture's client origin at (20, 30) becomes (80, 30).
        if (top_level_of(capture) == window) {
            *x = point.x - native.x;
            *y = point.y - native.y;
        } else {
            // The capture lies in another native window, so the point goes by way of the screen.
            // client_to_screen counts from below the bar while the event counts from the native
            // top, so the bar comes off again: with a bar of 20 and a client origin at screen row
            // 120, event row 5 gives 125, then 105.
            client_to_screen(top, &point);
            point.y -= bar;
            client_to_screen(capture, &origin);
            *x = point.x - origin.x;
            *y = point.y - origin.y;
        }
        return capture;
    }
    if (*y < bar) {
        *hit = HTMENU;
        return top;
    }
    *y -= bar;
    return child_at(top, x, y);
}

void translate_mouse_motion(const SDL_MouseMotionEvent& motion) {
    ScreenState& state = screen_state();
    WindowHandle top = window_of_sdl(motion.windowID);
    if (!top || disabled(top)) return;
    int x = motion.x, y = motion.y, hit = HTCLIENT;
    WindowHandle target = mouse_target(top, &x, &y, &hit);
    if (!target) return;
    // Under a capture the cursor is left to the capturing window.
    if (!get_capture()) {
        send_message(target, WM_SETCURSOR, target,
                     LParam(uint32_t(hit) | uint32_t(WM_MOUSEMOVE) << 16));
    }
    if (hit != HTCLIENT) return;
    // The WM_SETCURSOR handler has run by now and may have destroyed the target.
    if (!find_screen_window(target)) return;
    post_message(target, WM_MOUSEMOVE, mouse_key_state(motion.state, state.modifiers),
                 make_point_lparam(x, y));
}

void translate_mouse_button(const SDL_MouseButtonEvent& button) {
    ScreenState& state = screen_state();
    WindowHandle top = window_of_sdl(button.windowID);
    if (!top || disabled(top)) return;
    // A click with Alt held makes it more than a lone tap, so its release must not count as one.
    state.alt_alone = false;
    int x = button.x, y = button.y, hit = HTCLIENT;
    WindowHandle target = mouse_target(top, &x, &y, &hit);
    if (!target) return;
    bool down = button.type == SDL_MOUSEBUTTONDOWN;
    // Of the buttons on the bar just a left press is passed on, in screen coordinates; the others
    // end here and reach no client area.
    if (hit == HTMENU) {
        if (down && button.button == SDL_BUTTON_LEFT) {
            Point point{button.x, button.y};
            Rect outer;
            get_window_rect(top, &outer);
            post_message(top, WM_NCLBUTTONDOWN, HTMENU,
                         make_point_lparam(outer.left + point.x, outer.top + point.y));
        }
        return;
    }
    uint32_t message = 0;
    switch (button.button) {
        case SDL_BUTTON_LEFT:
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            break;
        case SDL_BUTTON_RIGHT:
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            break;
        case SDL_BUTTON_MIDDLE:
            message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            break;
        default:
            return;
    }
    uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
    // The state after the event, as the system reports it.
    uint32_t mask = SDL_BUTTON(button.button);
    // SDL's state may not agree with this event, so its own bit is forced: releasing left with
    // right still held leaves MK_RBUTTON alone.
    buttons = down ? buttons | mask : buttons & ~mask;
    post_message(target, message, mouse_key_state(buttons, state.modifiers),
                 make_point_lparam(x, y));
}

void translate_window_event(const SDL_WindowEvent& event) {
    ScreenState& state = screen_state();
    WindowHandle handle = window_of_sdl(event.windowID);
    ScreenWindow* window = find_screen_window(handle);
    if (!window) return;
    switch (event.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_HIDDEN:
            // SDL may take the map notification out of the X queue itself.
            window->visibility_known = false;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            window->visibility_known = false;
            // The bar is no part of a client area, so invalidating the tree would not bring it
            // back.
            draw_menu_bar(*window, -1);
            invalidate_tree(handle);
            break;
        case SDL_WINDOWEVENT_MOVED: {
            // The rect of a full-screen window is set on entering and leaving, so moves in between
            // must not overwrite it.
            if (window->foreign || window->full_screen) break;
            Rect& r = window->rect;
            // A place already recorded gets no second WM_MOVE.
            if (r.left == event.data1 && r.top == event.data2) break;
            // The new rect is worked out from the old width and height before it is assigned, so a
            // move keeps the size.
            r = Rect{event.data1, event.data2, event.data1 + r.width(), event.data2 + r.height()};
            post_message(handle, WM_MOVE, 0,
                         make_point_lparam(r.left, r.top + shown_bar_height(*window)));
            break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            Rect& r = window->rect;
            if (r.width() == event.data1 && r.height() == event.data2) break;
            r.right = r.left + event.data1;
            r.bottom = r.top + event.data2;
            // The message carries the client size: a native height of 480 with a bar of 20 reports
            // 460. A minimized window has its rect updated but gets no message.
            if (!window->foreign && !window->minimized) {
                post_message(handle, WM_SIZE, SIZE_RESTORED,
                             make_point_lparam(r.width(), r.height() - shown_bar_height(*window)));
            }
            draw_menu_bar(*window, -1);
            invalidate_tree(handle);
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
            if (window->minimized) break;
            window->minimized = true;
            post_message(handle, WM_SIZE, SIZE_MINIMIZED, 0);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            window->minimized = false;
            post_message(handle, WM_SIZE, SIZE_MAXIMIZED,
                         make_point_lparam(window->rect.width(),
                                           window->rect.height() - shown_bar_height(*window)));
            break;
        case SDL_WINDOWEVENT_RESTORED:
            // Coming back from maximized also arrives as this event; that change of size is told
            // by SDL_WINDOWEVENT_SIZE_CHANGED.
            if (!window->minimized) break;
            window->minimized = false;
            post_message(handle, WM_SIZE, SIZE_RESTORED,
                         make_point_lparam(window->rect.width(),
                                           window->rect.height() - shown_bar_height(*window)));
            invalidate_tree(handle);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            window->has_focus = true;
            if (window->foreign) break;
            // Our top-level windows hear WM_ACTIVATEAPP when the program becomes active; a gain
            // with app_active already set posts WM_ACTIVATE alone.
            if (!state.app_active) {
                state.app_active = true;
                for (const auto& [other, w] : state.windows)
                    if (w.top_level && !w.foreign) post_message(other, WM_ACTIVATEAPP, 1, 0);
            }
            post_message(handle, WM_ACTIVATE, make_wparam(WA_ACTIVE, window->minimized ? 1 : 0), 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            window->has_focus = false;
            state.alt_alone = false;
            if (window->foreign) break;
            post_message(handle, WM_ACTIVATE, make_wparam(WA_INACTIVE, window->minimized ? 1 : 0),
                         0);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            // Closing is a request here: nothing is destroyed, and the window's procedure decides.
            if (!window->foreign) post_message(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        default:
            break;
    }
}

void translate_system_event(const SDL_SysWMEvent& event) {
    if (!event.msg || event.msg->subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = event.msg->msg.x11.event;
    note_visibility_event(x);
    // attach_pending_foreign selected StructureNotifyMask, which brings this notice of a destroyed
    // parent without waiting for a request on it to fail.
    if (x.type != DestroyNotify) return;
    for (auto& [handle, window] : screen_state().windows)
        if (window.foreign && window.xid == x.xdestroywindow.window) window.foreign_gone = true;
}

}  // namespace

void translate_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            translate_key(event.key);
            break;
        case SDL_MOUSEMOTION:
            translate_mouse_motion(event.motion);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            translate_mouse_button(event.button);
            break;
        case SDL_WINDOWEVENT:
            translate_window_event(event.window);
            break;
        case SDL_SYSWMEVENT:
            translate_system_event(event.syswm);
            break;
        default:
            break;
    }
}
