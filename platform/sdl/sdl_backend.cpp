// The on-screen backend over SDL2: the records of native windows as windows are made and
// destroyed, the wait for input, and the defaults of def_window_proc that need a screen.

#include <SDL2/SDL.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <vector>

#include "platform/sdl/screen_state.h"
#include "platform/sdl/x11_palette.h"
#include "platform/window/message_queue.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window_state.h"

namespace {

class SdlBackend : public WindowBackend {
  public:
    // A refused window must leave no record behind, so both failing paths erase the entry made
    // here before returning false. A hidden top-level window is recorded without a native window,
    // which waits until show_window first shows it.
    bool window_created(WindowHandle handle, const CreateStruct& create) override {
        ScreenState& state = screen_state();
        ScreenWindow& window = state.windows[handle];
        window.handle = handle;
        window.parent = create.parent;
        // A window styled WS_CHILD but given no parent is not top-level, so it gets no native
        // window.
        window.top_level = !create.parent && !(create.style & WS_CHILD);
        window.visible = (create.style & WS_VISIBLE) != 0;
        {
            // The lock covers just the class lookup and ends with this block, before make_native,
            // which can send messages to a window procedure. load_menu runs inside it, so it must
            // not take the same mutex.
            WindowState& table = window_state();
            std::lock_guard<std::mutex> guard(table.mutex);
            auto it = table.classes.find(create.class_name);
            if (it != table.classes.end()) {
                window.cursor = it->second.info.cursor;
                // The class menu is a fallback for top-level windows whose creator passed none. A
                // child's create.menu is not read as a menu, since in the Win32 convention it
                // carries the child's id.
                if (window.top_level && !create.menu && it->second.info.menu)
                    window.menu = load_menu(it->second.info.menu);
            }
        }
        if (window.top_level && create.menu) window.menu = MenuHandle(create.menu);

        // Adopted windows leave here: they take their rectangle from the foreign window, so the
        // default sizes and the posted messages below do not apply to them.
        if (is_pending_foreign(create)) {
            if (attach_pending_foreign(window)) return true;
            state.windows.erase(handle);
            return false;
        }

        // Negative sizes become 0; a defaulted width or height becomes 640 or 480, independently
        // of the other.
        int width = create.width == CW_USEDEFAULT ? 640 : std::max(0, create.width);
        int height = create.height == CW_USEDEFAULT ? 480 : std::max(0, create.height);
        int x = create.x, y = create.y;
        // A default x centres the window in both directions and ignores create.y. On a 1920 × 1080
        // desktop a 640 × 480 window lands at (640, 300); a window larger than the desktop starts
        // at 0 instead of a negative place.
        if (window.top_level && create.x == CW_USEDEFAULT) {
            x = std::max(0, (get_system_metrics(SM_CXSCREEN) - width) / 2);
            y = std::max(0, (get_system_metrics(SM_CYSCREEN) - height) / 2);
        } else if (create.x == CW_USEDEFAULT) {
            x = y = 0;
        }
        window.rect = Rect{x, y, x + width, y + height};
        // make_native reads window.rect for the native window's place and size, so the rectangle
        // has to be set before this.
        if (window.top_level && window.visible && !make_native(window)) {
            state.windows.erase(handle);
            return false;
        }
        if (window.top_level && window.visible) SDL_ShowWindow(window.sdl);
        // Posted, not sent, so the procedure gets these when the program next takes messages,
        // after the creation has run its course.
        if (window.visible) post_message(handle, WM_SHOWWINDOW, 1, 0);
        // As after creation on the desktop, the window hears of its size and place.
        post_size(window);
        post_move(window);
        if (window.visible) invalidate_tree(handle);
        // A child shares its parent's native window, so the parent is repainted along with it.
        if (!window.top_level && window.visible) invalidate_tree(window.parent);
        return true;
    }

    void window_destroyed(WindowHandle handle) override {
        ScreenState& state = screen_state();
        auto it = state.windows.find(handle);
        if (it == state.windows.end()) return;
        // The record is copied and erased first, so anything called during the rest of the
        // teardown already finds the window gone.
        ScreenWindow window = it->second;
        state.windows.erase(it);
        if (state.focus == handle) state.focus = 0;
        if (state.capture == handle) state.capture = 0;
        // enter_window_full_screen turned the screen saver off, and a window destroyed in full
        // screen does not pass through leave_window_full_screen, so it is turned on again here.
        if (window.full_screen) {
            SDL_EnableScreenSaver();
        }
        if (window.sdl) {
            // The stored native pointer is cleared before SDL frees the window, so nobody can pick
            // up a dangling one in between.
            set_native_window(handle, nullptr);
            SDL_DestroyWindow(window.sdl);
        }
        if (window.menu) destroy_menu(window.menu);
        if (!window.top_level && window.visible && window.parent) invalidate_tree(window.parent);
    }

    void window_text_changed(WindowHandle handle, const char* text) override {
        // A foreign window's title belongs to its own program. A window without a native one yet
        // needs nothing here, since make_native reads the current text when it creates it.
        ScreenWindow* window = find_screen_window(handle);
        if (window && window->sdl && !window->foreign) SDL_SetWindowTitle(window->sdl, text);
    }

    void pump_events() override {
        // Cleared before the queue is drained: a wake that arrives during the loop is counted
        // afresh and ends the next wait. Clearing afterwards could swallow it.
        clear_wakes(screen_state().wake_fd);
        SDL_Event event;
        while (SDL_PollEvent(&event))
            translate_event(event);
        after_events();
    }

    // Takes in at most one event and leaves the others queued for pump_events. A negative timeout
    // waits without limit.
    void wait_events(int timeout_ms) override {
        ScreenState& state = screen_state();
        bool native = false;
        for (const auto& [handle, window] : state.windows)
            native = native || window.sdl;
        if (state.x11 && native) {
            // SDL sleeps on the X connection and wakes for pushed events (wake()).
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, timeout_ms < 0 ? -1 : timeout_ms)) {
                translate_event(event);
                after_events();
            }
            return;
        }
        // Without native windows (or a driver that cannot wait) nothing comes from SDL but
        // what this program pushes, and wake() counts that too.
        wait_for_wake(state.wake_fd, timeout_ms);
    }

    // Signals both places where wait_events may be sleeping: the counter and, through a pushed
    // event, SDL's own wait. The event carries nothing but its type.
    void wake() override {
        ScreenState& state = screen_state();
        count_wake(state.wake_fd);
        SDL_Event event;
        SDL_zero(event);
        event.type = state.wake_event;
        SDL_PushEvent(&event);
    }

    uint32_t key_character(WParam virtual_key, LParam key_data) override {
        uint32_t c = default_key_character(virtual_key);
        uint16_t mods = screen_state().modifiers;
        bool shift = (mods & KMOD_SHIFT) != 0;
        // Shift and Caps Lock cancel each other: either one alone turns 'a' into 'A', both
        // together leave 'a'.
        if (c >= 'a' && c <= 'z' && (shift != ((mods & KMOD_CAPS) != 0))) c = c - 'a' + 'A';
        // These keys are filled in only where the default has no character and Shift is up; with
        // Shift held the result stays 0.
        if (!c && !shift) {
            switch (virtual_key) {
                case VK_OEM_PLUS:
                    return '=';
                case VK_OEM_MINUS:
                    return '-';
                case VK_OEM_COMMA:
                    return ',';
                case VK_OEM_PERIOD:
                    return '.';
            }
        }
        (void)key_data;
        return c;
    }

    bool default_window_proc(WindowHandle handle, uint32_t message, WParam wparam, LParam lparam,
                             LResult* result) override {
        ScreenState& state = screen_state();
        ScreenWindow* window = find_screen_window(handle);
        // Without a record there is nothing to act on, and *result is left untouched.
        if (!window) return false;
        *result = 0;
        switch (message) {
            case WM_SYSKEYDOWN:
                // Bit 29 of a key message is set while Alt is held. The close goes to the
                // top-level window, so Alt+F4 in a child control closes the whole window.
                if (wparam == VK_F4 && (lparam & (1 << 29))) {
                    WindowHandle top = top_level_of(handle) ? top_level_of(handle)->handle : handle;
                    send_message(top, WM_SYSCOMMAND, SC_CLOSE, 0);
                    return true;
                }
                return false;
            case WM_SYSKEYUP: {
                ScreenWindow* top = top_level_of(handle);
                // An Alt release counts as a tap only while alt_tap_window still names this
                // window. The mark is dropped on each Alt release, so one tap cannot open the menu
                // twice. F10 needs no mark.
                bool tap = wparam == VK_MENU && state.alt_tap_window == handle;
                if (wparam == VK_MENU) state.alt_tap_window = 0;
                if (top && top->menu && !top->full_screen && (tap || wparam == VK_F10)) {
                    run_menu_loop(top->handle, 0, true);
                    return true;
                }
                return false;
            }
            case WM_SYSCHAR: {
                ScreenWindow* top = top_level_of(handle);
                if (!top || !top->menu || top->full_screen) return false;
                int popup = popup_with_mnemonic(*top, uint32_t(wparam));
                if (popup < 0) return false;
                run_menu_loop(top->handle, popup, true);
                return true;
            }
            case WM_NCLBUTTONDOWN: {
                ScreenWindow* top = top_level_of(handle);
                if (wparam != HTMENU || !top || !top->menu) return false;
                Rect outer;
                get_window_rect(top->handle, &outer);
                // The message carries a screen point, and the bar begins at the outer left edge:
                // with the window at x = 100, a press at 130 is looked up at 30. A press beside
                // the titles is still consumed.
                int popup = popup_at(*top, get_x_lparam(lparam) - outer.left);
                if (popup >= 0) run_menu_loop(top->handle, popup, false);
                return true;
            }
            case WM_SETCURSOR: {
                // The parent may take the decision first, as for every child window.
                if (window->parent && send_message(window->parent, WM_SETCURSOR, wparam, lparam)) {
                    *result = 1;
                    return true;
                }
                // Outside the client area only a parentless window falls back to the arrow; a
                // child leaves the cursor as it is.
                if (low_word(uintptr_t(lparam)) == HTCLIENT && window->cursor) {
                    set_cursor(load_cursor(window->cursor));
                    *result = 1;
                } else if (low_word(uintptr_t(lparam)) != HTCLIENT && !window->parent) {
                    set_cursor(load_cursor(IDC_ARROW));
                }
                return true;
            }
            case WM_SYSCOMMAND:
                // The system uses the low four bits of a WM_SYSCOMMAND code itself, so they are
                // masked off: 0xF023 is handled as 0xF020.
                switch (wparam & 0xFFF0) {
                    case SC_MINIMIZE:
                        show_window(handle, SW_MINIMIZE);
                        return true;
                    case SC_RESTORE:
                        show_window(handle, SW_RESTORE);
                        return true;
                    case SC_KEYMENU:
                        if (window->menu) run_menu_loop(handle, 0, true);
                        return true;
                    default:
                        return false;
                }
            default:
                return false;
        }
    }

  private:
    void after_events() {
        ScreenState& state = screen_state();
        // Collected first and destroyed after the loop, because destroy_window leads to
        // window_destroyed, which erases from the map being walked.
        std::vector<WindowHandle> gone;
        bool any_focus = false;
        for (const auto& [handle, window] : state.windows) {
            if (window.foreign && window.foreign_gone) gone.push_back(handle);
            any_focus = any_focus || (window.has_focus && !window.foreign);
        }
        for (WindowHandle handle : gone)
            destroy_window(handle);
        // Tested after pump_events has drained the queue, so focus passing from one of our windows
        // to another within a pump does not look like leaving the program.
        if (state.app_active && !any_focus) {
            state.app_active = false;
            for (const auto& [handle, window] : state.windows)
                if (window.top_level && !window.foreign) post_message(handle, WM_ACTIVATEAPP, 0, 0);
        }
    }
};

SdlBackend backend;

// Every event SDL takes in (pushed by any thread, or read from the driver) ends a wait on the
// counter at once.
int count_event(void*, SDL_Event*) {
    count_wake(screen_state().wake_fd);
    // SDL ignores what an event watch returns; the value drops no event.
    return 1;
}

}  // namespace

bool display_named() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        // A variable that is set but empty does not count as naming a display.
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

bool open_screen() {
    ScreenState& state = screen_state();
    if (state.open) return true;
    // Hints come before the video subsystem starts, as SDL may read them while starting.
    // Acceleration is off because drawing goes straight into the window surface's memory.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Nothing is marked open on failure, so a later call tries again.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    use_palette_visual();
    state.driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    state.x11 = state.driver == "x11";
    if (state.x11) {
        watch_x_errors();
        state.own_display = XOpenDisplay(nullptr);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    SDL_EnableScreenSaver();
    SDL_StopTextInput();
    // The counter must exist before the watch is added, since count_event writes to it from then
    // on.
    state.wake_fd = make_wake_counter();
    state.wake_event = SDL_RegisterEvents(1);
    SDL_AddEventWatch(count_event, nullptr);
    state.open = true;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        int bits = int(SDL_BITSPERPIXEL(window_pixel_format(mode.format)));
        // SDL reports 24 bits for formats with three colour bytes and a padding byte, which take
        // 32 bits in memory, so 24 is noted as 32.
        note_screen_caps(mode.w, mode.h, bits == 24 ? 32 : bits);
    }
    // Installed last, so that no hook runs before the driver name, the wake counter and the wake
    // event are in place.
    set_window_backend(&backend);
    return true;
}

bool screen_open() {
    return screen_state().open;
}

const char* screen_driver() {
    return screen_state().driver.c_str();
}
